/*
 * Lays small strip meshes along a spline and checks the generated MeshData. A test gives an object
 * a path, adds channels, sets their mesh and layout and calls Generate, whose output is read
 * through Result. A channel's piece is repeated inside its clip range, stretched to fill it and
 * bent to the path, and the copies of all channels are joined into one mesh. A channel that can't
 * be laid is left out with a warning while the others remain.
 */
#include "engine/spline/spline_mesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ql {
namespace {

// A strip one unit long (z 0..1) and two wide, with a vertex on its centre line.
MeshData Strip() {
  // Vertices 0 to 2 are the start row and 3 to 5 the end row. The tests lean on this order: v < 3
  // means the start, v % 6 finds the source vertex, and 1 and 4 lie on the path.
  MeshData m;
  m.positions = {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {-1, 0, 1}, {0, 0, 1}, {1, 0, 1}};
  m.normals.assign(6, Vec3(0, 1, 0));
  m.uvs = {{0, 0}, {0.5f, 0}, {1, 0}, {0, 1}, {0.5f, 1}, {1, 1}};
  m.indices = {0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5};
  return m;
}

class SplineMeshTest : public ::testing::Test {
 protected:
  SplineMesh& Make(const std::vector<Vec3>& points) {
    SceneObject& object = world.CreateObject("Path");
    SplinePath& path = object.AddComponent<SplinePath>();
    path.SetPoints(points);
    path.SetUniformSampling(true);
    // The mesh shares the object with its path, where it finds the path when no reference is set.
    return object.AddComponent<SplineMesh>();
  }

  World world;
  const std::vector<Vec3> straight = {{0, 0, 0}, {0, 0, 100}};
  const std::vector<Vec3> winding = {{0, 0, 0}, {0, 0, 40}, {30, 3, 70}, {30, 6, 110}, {0, 0, 150}};
};

TEST_F(SplineMeshTest, EachCopyAddsThePieceOnce) {
  SplineMesh& mesh = Make(straight);
  SplineMesh::Channel& channel = mesh.AddChannel("Mesh1");
  channel.mesh = Strip();
  channel.count = 20;
  channel.spacing = 0.5f;
  mesh.Generate();
  const MeshData& out = mesh.Result();
  EXPECT_EQ(out.VertexCount(), 20 * 6);
  EXPECT_EQ(out.normals.size(), out.positions.size());
  EXPECT_EQ(out.uvs.size(), out.positions.size());
  ASSERT_EQ(out.indices.size(), 20u * 12);
  EXPECT_TRUE(out.Problem().empty()) << out.Problem();
  // Copy k's triangles use copy k's vertices.
  for (std::size_t i = 0; i < out.indices.size(); ++i)
    EXPECT_EQ(out.indices[i], Strip().indices[i % 12] + 6 * (i / 12));
  // Copy 7, vertex 4: the centre of the end row, its texture coordinate unchanged by the layout.
  EXPECT_EQ(out.uvs[6 * 7 + 4], Vec2(0.5f, 1));

  // Adding the same name again gives the same channel; a second channel adds its copies.
  EXPECT_EQ(&mesh.AddChannel("Mesh1"), &channel);
  SplineMesh::Channel& rails = mesh.AddChannel("Rails");
  rails.mesh = Strip();
  rails.count = 3;
  EXPECT_EQ(mesh.Channels().size(), 2u);
  EXPECT_EQ(channel.count, 20);  // still valid after another channel was added
  mesh.Generate();
  EXPECT_EQ(mesh.Result().VertexCount(), 23 * 6);
  // The three rails copies follow the first channel's twenty, so the last is copy 22 counted from
  // zero and ends on index 22 * 6 + 5 = 137.
  EXPECT_EQ(mesh.Result().indices.back(), 22u * 6 + 5);
}

TEST_F(SplineMeshTest, CopiesFillTheClipRangeWithTheSpacingBetween) {
  SplineMesh& mesh = Make(straight);
  SplineMesh::Channel& channel = mesh.AddChannel("Mesh1");
  channel.mesh = Strip();
  channel.count = 2;
  channel.spacing = 10;
  // A quarter to three quarters of 100 units is 50. One gap of 10 leaves 40, so each one-unit
  // strip is stretched to 20.
  channel.clipFrom = 0.25;
  channel.clipTo = 0.75;
  mesh.Generate();
  // Two copies of 20 units: 25..45 and 55..75.
  const std::vector<Vec3>& p = mesh.Result().positions;
  ASSERT_EQ(p.size(), 12u);
  for (int v = 0; v < 6; ++v) {
    EXPECT_NEAR(p[v].z, v < 3 ? 25 : 45, 1e-3);
    EXPECT_NEAR(p[6 + v].z, v < 3 ? 55 : 75, 1e-3);
    EXPECT_NEAR(p[v].x, Strip().positions[v].x, 1e-4);
  }
}

TEST_F(SplineMeshTest, VerticesBendWithThePath) {
  SplineMesh& mesh = Make(winding);
  const SplinePath& path = *mesh.Object().Get<SplinePath>();
  SplineMesh::Channel& channel = mesh.AddChannel("Mesh1");
  channel.mesh = Strip();
  channel.count = 12;
  channel.scale = {3, 3, 3};
  mesh.Generate();
  const MeshData& out = mesh.Result();
  ASSERT_EQ(out.VertexCount(), 12 * 6);
  for (int v = 0; v < out.VertexCount(); ++v) {
    const Vec3& p = out.positions[v];
    // Projecting the vertex back gives the nearest point on the path, so the check needn't know
    // where along it the copy was placed.
    const Vec3 closest = path.Evaluate(path.Project(p));
    const float across = Strip().positions[v % 6].x * 3;
    // Centre line on the path, sides three units off it, level with it, square to it.
    EXPECT_NEAR(glm::length(p - closest), std::abs(across), 1e-3) << "vertex " << v;
    EXPECT_NEAR(p.y, closest.y, 1e-3) << "vertex " << v;
    EXPECT_NEAR(glm::dot(p - closest, path.Direction(path.Project(p))), 0, 1e-3);
    EXPECT_NEAR(glm::length(out.normals[v]), 1, 1e-5);
    EXPECT_GT(out.normals[v].y, 0.95f);
  }
}

TEST_F(SplineMeshTest, ResultIsInTheObjectsOwnSpace) {
  SplineMesh& mesh = Make(straight);
  mesh.GetTransform().SetPosition({100, 0, 0});
  SplineMesh::Channel& channel = mesh.AddChannel("Mesh1");
  channel.mesh = Strip();
  mesh.Generate();
  // The path's points stay put when the object moves, so the centre vertex at world x 0 is at -100
  // seen from the object. The single default copy spans the whole path, which puts vertex 4 at z
  // 100.
  EXPECT_NEAR(mesh.Result().positions[1].x, -100, 1e-4);
  EXPECT_NEAR(mesh.Result().positions[4].z, 100, 1e-3);
}

TEST_F(SplineMeshTest, PiecesWithoutNormalsGetThemFromTheirTriangles) {
  SplineMesh& mesh = Make(winding);
  SplineMesh::Channel& channel = mesh.AddChannel("Mesh1");
  channel.mesh = Strip();
  // Without source normals they are worked out from the triangles. The missing texture coordinates
  // still get one entry per vertex.
  channel.mesh.normals.clear();
  channel.mesh.uvs.clear();
  channel.count = 4;
  mesh.Generate();
  const MeshData& out = mesh.Result();
  ASSERT_EQ(out.normals.size(), out.positions.size());
  for (const Vec3& n : out.normals) {
    EXPECT_NEAR(glm::length(n), 1, 1e-5);
    EXPECT_GT(std::abs(n.y), 0.9f);  // a flat strip faces up or down
  }
  EXPECT_EQ(out.uvs.size(), out.positions.size());
}

TEST_F(SplineMeshTest, ChannelsThatCannotBeLaidAreReportedAndLeftOut) {
  struct Case {
    const char* what;
    void (*spoil)(SplineMesh::Channel&);
    const char* message;
  };
  // A strip has 6 positions and 12 indices, so the value 6 is one too far, and dropping an index
  // leaves 11, which is not divisible by 3. Two copies with a gap of 150 can't fit on 100 units.
  const Case cases[] = {
      {"no mesh", [](SplineMesh::Channel& c) { c.mesh = {}; }, "no mesh to repeat"},
      {"index past the vertices", [](SplineMesh::Channel& c) { c.mesh.indices[4] = 6; },
       "index 4 is 6, past the 6 positions"},
      {"broken triangle", [](SplineMesh::Channel& c) { c.mesh.indices.pop_back(); },
       "do not make whole triangles"},
      {"normals short", [](SplineMesh::Channel& c) { c.mesh.normals.pop_back(); },
       "5 normals for 6 positions"},
      {"count 0", [](SplineMesh::Channel& c) { c.count = 0; }, "repeat count 0 is below 1"},
      {"empty clip", [](SplineMesh::Channel& c) { c.clipFrom = c.clipTo = 0.5; },
       "clip range 0.5 to 0.5"},
      {"clip past the end", [](SplineMesh::Channel& c) { c.clipTo = 1.5; }, "clip range 0 to 1.5"},
      {"negative spacing", [](SplineMesh::Channel& c) { c.spacing = -1; },
       "spacing -1 is negative"},
      {"spacing too wide", [](SplineMesh::Channel& c) { c.spacing = 150; }, "do not fit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SplineMesh& mesh = Make(straight);
    SplineMesh::Channel& good = mesh.AddChannel("Good");
    good.mesh = Strip();
    SplineMesh::Channel& bad = mesh.AddChannel("Bad");
    bad.mesh = Strip();
    // Two copies give the spacing a gap to act on. The spoiling comes last so that it can
    // overwrite what is set here, count included.
    bad.count = 2;
    c.spoil(bad);
    LogCapture log;
    mesh.Generate();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "channel \"Bad\"")) << c.what;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, c.message)) << c.message;
    EXPECT_EQ(mesh.Result().VertexCount(), 6);  // the good channel alone
  }
}

TEST_F(SplineMeshTest, WithoutAPathNothingIsLaid) {
  SplineMesh& mesh = world.CreateObject("Lonely").AddComponent<SplineMesh>();
  mesh.AddChannel("Mesh1").mesh = Strip();
  LogCapture log;
  mesh.Generate();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no spline to follow"));
  EXPECT_EQ(mesh.Result().VertexCount(), 0);

  // A path on another object, through the reference.
  SplinePath& path = world.CreateObject("Path").AddComponent<SplinePath>();
  path.SetPoints({{0, 0, 0}, {0, 0, 10}});
  // The mesh's own object has no path, so the strip laid below comes from this reference alone.
  mesh.spline = &path;
  mesh.Generate();
  EXPECT_EQ(mesh.Result().VertexCount(), 6);
}

}  // namespace
}  // namespace ql
