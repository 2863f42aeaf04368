#include "engine/spline/render_mesh_data.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/spline/spline_mesh.h"

namespace ql {
namespace {

TEST(RenderMeshData, APrimitiveLaidAlongAPathComesBackAsARenderMesh) {
  World world;
  SceneObject& object = world.CreateObject("Path");
  object.AddComponent<SplinePath>().SetPoints({{0, 0, 0}, {0, 0, 50}, {20, 0, 90}});
  SplineMesh& mesh = object.AddComponent<SplineMesh>();
  const std::shared_ptr<const Mesh> box = Mesh::Primitive(MeshShape::Box);
  ASSERT_TRUE(box);
  SplineMesh::Channel& channel = mesh.AddChannel("Mesh1");
  channel.mesh = ToMeshData(*box);
  EXPECT_EQ(channel.mesh.VertexCount(), static_cast<int>(box->vertices.size()));
  EXPECT_TRUE(channel.mesh.Problem().empty());
  channel.count = 20;
  channel.spacing = 0.5f;
  channel.scale = {8, 8, 8};
  mesh.Generate();

  const std::shared_ptr<Mesh> shown = ToRenderMesh(mesh.Result());
  ASSERT_EQ(shown->vertices.size(), 20 * box->vertices.size());
  EXPECT_EQ(shown->indices, mesh.Result().indices);
  EXPECT_EQ(shown->vertices[7].position, mesh.Result().positions[7]);
  EXPECT_EQ(shown->vertices[7].normal, mesh.Result().normals[7]);
  // Bounds are ready: the boxes reach from the start of the path to its end, 4 units around
  // (the last box's corners stick out sideways from the end, square to the path).
  const Vec3 end = object.Get<SplinePath>()->Direction(1);
  EXPECT_NEAR(shown->BoundsMin().z, 0, 1e-3);
  EXPECT_NEAR(shown->BoundsMax().z, 90 + 4 * std::abs(end.x), 1e-3);
  EXPECT_NEAR(shown->BoundsMin().y, -4, 1e-3);
}

}  // namespace
}  // namespace ql
