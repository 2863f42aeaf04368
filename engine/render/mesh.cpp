/*
 * Makes triangle meshes in two ways: a fixed set of shapes, built once and then shared, and a
 * builder that gathers triangles, sweeps and copies of other meshes. Both fill plain vertex and
 * index arrays and end with Finish, which must run after the last change to the vertices because
 * it works out the bounds. Smooth grids take their winding from their vertex normals, while the
 * builder's own triangles and quads take their normal from the order of their corners.
 */
#include "engine/render/mesh.h"

#include <array>
#include <atomic>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <mutex>

namespace ql {
namespace {

// Atomic, so meshes constructed on different threads still get different ids.
std::atomic<std::uint64_t> nextMeshId{1};
constexpr float kPi = 3.14159265358979f;

// Adds a triangle of existing vertices, wound so that its face normal agrees with the
// vertices' smooth normals (generated grids need not care about their orientation).
void SmoothTriangle(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const Vec3& pa = m.vertices[a].position;
  const Vec3 face = glm::cross(m.vertices[b].position - pa, m.vertices[c].position - pa);
  // The squared length is compared, so this drops triangles whose cross product is shorter than
  // about 1e-7. An exact zero test would miss some at the lower pole, where sin(kPi) is not quite
  // 0 in float.
  if (glm::dot(face, face) < 1e-14f) return;  // collapsed at a pole
  const Vec3 avg = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal;
  if (glm::dot(face, avg) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// The winding is not corrected here: a, b, c, d must run counter-clockwise seen from the side the
// normal points to. The four vertices are new for each quad, so neighbouring faces keep hard
// edges.
void FlatQuad(Mesh& m, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
              const Vec3& normal) {
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({a, normal, {0, 0}});
  m.vertices.push_back({b, normal, {1, 0}});
  m.vertices.push_back({c, normal, {1, 1}});
  m.vertices.push_back({d, normal, {0, 1}});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

std::shared_ptr<Mesh> MakeBox() {
  auto m = std::make_shared<Mesh>();
  // Each face: normal n and tangents u, v with cross(u, v) = n.
  const std::array<std::array<Vec3, 3>, 6> faces = {{
      {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)},
      {Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)},
      {Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)},
      {Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)},
      {Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 1, 0)},
      {Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(1, 0, 0)},
  }};
  for (const auto& [n, u0, v0] : faces) {
    // Halving all three axes gives a box of side 1 around the origin. For the +X face the corners
    // start at (0.5, -0.5, -0.5) and go along u first, which winds them around n because cross(u,
    // v) = n.
    const Vec3 c = n * 0.5f, u = u0 * 0.5f, v = v0 * 0.5f;
    FlatQuad(*m, c - u - v, c + u - v, c + u + v, c - u + v, n);
  }
  m->Finish();
  return m;
}

// A sphere of radius 0.5 whose upper half is raised and lower half lowered by `stretch`
// (a capsule when stretch > 0).
std::shared_ptr<Mesh> MakeRoundBody(int rings, int segments, float stretch) {
  // With stretch above 0, rings must be even, or ring `half` would not lie on the equator where
  // the two halves part.
  auto m = std::make_shared<Mesh>();
  const int half = rings / 2;
  std::vector<float> thetas;
  for (int i = 0; i <= rings; ++i) {
    thetas.push_back(kPi * static_cast<float>(i) / static_cast<float>(rings));
    // The two copies have the same angle but are lifted in opposite directions, and the strip
    // between them becomes the capsule's straight wall. With 12 rings and stretch 0.5, rings 6 and
    // 7 lie at y = 0.5 and y = -0.5, and the whole body reaches from -1 to 1.
    if (stretch > 0 && i == half) thetas.push_back(thetas.back());  // the seam ring, twice
  }
  const float totalHeight = 1.0f + 2.0f * stretch;
  for (std::size_t r = 0; r < thetas.size(); ++r) {
    const float theta = thetas[r];
    const bool upper = stretch > 0 ? r <= static_cast<std::size_t>(half) : true;
    const float lift = stretch > 0 ? (upper ? stretch : -stretch) : 0.0f;
    // The last column repeats the first one's position with u = 1; sharing the vertices would
    // squeeze the whole texture backwards into the last segment.
    for (int s = 0; s <= segments; ++s) {
      const float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                   std::sin(theta) * std::sin(phi));
      const Vec3 p = n * 0.5f + Vec3(0, lift, 0);
      m->vertices.push_back(
          {p, n, {static_cast<float>(s) / static_cast<float>(segments), p.y / totalHeight + 0.5f}});
    }
  }
  const auto stride = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t r = 0; r + 1 < thetas.size(); ++r) {
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      // Corners of one grid cell: a and b on this ring, c and d on the next. At a pole two of them
      // coincide, and SmoothTriangle drops the empty triangle.
      const std::uint32_t a = r * stride + s, b = a + 1, c = a + stride, d = c + 1;
      SmoothTriangle(*m, a, c, d);
      SmoothTriangle(*m, a, d, b);
    }
  }
  m->Finish();
  return m;
}

std::shared_ptr<Mesh> MakeCylinder(int segments) {
  auto m = std::make_shared<Mesh>();
  for (int s = 0; s <= segments; ++s) {
    const float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    const Vec3 n(std::cos(phi), 0, std::sin(phi));
    const float u = static_cast<float>(s) / static_cast<float>(segments);
    // Bottom and top vertices alternate, so column s owns indices 2s and 2s + 1. The radius is 0.5
    // and the height 2.
    m->vertices.push_back({n * 0.5f + Vec3(0, -1, 0), n, {u, 0}});
    m->vertices.push_back({n * 0.5f + Vec3(0, 1, 0), n, {u, 1}});
  }
  for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
    const std::uint32_t a = 2 * s, b = a + 1, c = a + 2, d = a + 3;
    SmoothTriangle(*m, a, c, d);
    SmoothTriangle(*m, a, d, b);
  }
  // The caps need their own rim vertices, since their normals point along Y and not outwards. The
  // y value serves as both the cap's height and its normal's direction; SmoothTriangle turns the
  // fan the right way for each cap.
  for (const float y : {-1.0f, 1.0f}) {
    const Vec3 n(0, y, 0);
    const auto centre = static_cast<std::uint32_t>(m->vertices.size());
    m->vertices.push_back({Vec3(0, y, 0), n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
      const float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      m->vertices.push_back({Vec3(std::cos(phi) * 0.5f, y, std::sin(phi) * 0.5f),
                             n,
                             {std::cos(phi) * 0.5f + 0.5f, std::sin(phi) * 0.5f + 0.5f}});
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      SmoothTriangle(*m, centre, centre + 1 + s, centre + 2 + s);
    }
  }
  m->Finish();
  return m;
}

std::shared_ptr<Mesh> MakePlane(int cells) {
  auto m = std::make_shared<Mesh>();
  const Vec3 n(0, 1, 0);
  for (int z = 0; z <= cells; ++z) {
    for (int x = 0; x <= cells; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(cells);
      const float v = static_cast<float>(z) / static_cast<float>(cells);
      // The plane measures 10 by 10 units around the origin whatever the cell count, so 10 cells
      // are one unit wide each.
      m->vertices.push_back({Vec3(u * 10 - 5, 0, v * 10 - 5), n, {u, v}});
    }
  }
  const auto stride = static_cast<std::uint32_t>(cells + 1);
  for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(cells); ++z) {
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(cells); ++x) {
      const std::uint32_t a = z * stride + x, b = a + 1, c = a + stride, d = c + 1;
      SmoothTriangle(*m, a, c, d);
      SmoothTriangle(*m, a, d, b);
    }
  }
  m->Finish();
  return m;
}

std::shared_ptr<Mesh> MakeQuad() {
  auto m = std::make_shared<Mesh>();
  // Seen from -Z: counter-clockwise.
  FlatQuad(*m, Vec3(0.5f, -0.5f, 0), Vec3(-0.5f, -0.5f, 0), Vec3(-0.5f, 0.5f, 0),
           Vec3(0.5f, 0.5f, 0), Vec3(0, 0, -1));
  m->Finish();
  return m;
}

}  // namespace

Mesh::Mesh() : id_(nextMeshId.fetch_add(1)) {}

void Mesh::Finish() {
  // Raised before the early return, so that emptying a mesh counts as a change too.
  ++version_;
  if (vertices.empty()) {
    boundsMin_ = boundsMax_ = Vec3(0);
    return;
  }
  boundsMin_ = boundsMax_ = vertices[0].position;
  for (const Vertex& v : vertices) {
    boundsMin_ = glm::min(boundsMin_, v.position);
    boundsMax_ = glm::max(boundsMax_, v.position);
  }
}

SubMesh Mesh::GetSubMesh(int index) const {
  // A mesh without submeshes acts as a single one: its full index range comes back for every
  // index, even one out of range.
  if (submeshes.empty()) return {0, static_cast<std::uint32_t>(indices.size())};
  if (index < 0 || index >= static_cast<int>(submeshes.size())) return {};
  return submeshes[static_cast<std::size_t>(index)];
}

std::shared_ptr<const Mesh> Mesh::Primitive(MeshShape shape) {
  static std::once_flag once;
  // Slots that the code below does not fill stay null, and a shape value beyond the array gives
  // null as well.
  static std::array<std::shared_ptr<const Mesh>, 7> shapes;
  std::call_once(once, [] {
    shapes[static_cast<int>(MeshShape::Box)] = MakeBox();
    // Round shapes come with a coarse twin for far away: a limb of a distant bot is a few
    // pixels wide, and a third of the triangles draws it the same.
    auto withLowDetail = [](std::shared_ptr<Mesh> fine, std::shared_ptr<const Mesh> coarse) {
      fine->SetLowDetail(std::move(coarse));
      return fine;
    };
    // The fine sphere has 396 triangles and the coarse one 100: two per grid cell, but one in the
    // cells that touch a pole.
    shapes[static_cast<int>(MeshShape::Sphere)] =
        withLowDetail(MakeRoundBody(12, 18, 0), MakeRoundBody(6, 10, 0));
    shapes[static_cast<int>(MeshShape::Capsule)] =
        withLowDetail(MakeRoundBody(12, 18, 0.5f), MakeRoundBody(6, 10, 0.5f));
    shapes[static_cast<int>(MeshShape::Cylinder)] =
        withLowDetail(MakeCylinder(18), MakeCylinder(10));
    shapes[static_cast<int>(MeshShape::Plane)] = MakePlane(10);
    shapes[static_cast<int>(MeshShape::Quad)] = MakeQuad();
  });
  const auto index = static_cast<std::size_t>(shape);
  return index < shapes.size() ? shapes[index] : nullptr;
}

// ---- builder ----

MeshBuilder& MeshBuilder::Triangle(const Vec3& a, const Vec3& b, const Vec3& c) {
  // The corner order decides which side is the front. Each triangle gets three vertices of its own
  // and is therefore shaded flat; one without area is dropped before anything is added.
  const Vec3 face = glm::cross(b - a, c - a);
  const float len = glm::length(face);
  if (len < 1e-12f) return *this;
  const Vec3 n = face / len;
  const auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
  mesh_.vertices.push_back({a, n, {0, 0}});
  mesh_.vertices.push_back({b, n, {1, 0}});
  mesh_.vertices.push_back({c, n, {1, 1}});
  mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2});
  return *this;
}

MeshBuilder& MeshBuilder::Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  // The cross product of the diagonals gives a usable normal even when the corners are not quite
  // in one plane or two neighbours coincide. For (0,0,0), (1,0,0), (1,1,0), (0,1,0) it is (1,1,0)
  // x (-1,1,0) = (0,0,2), so the normal is +Z.
  const Vec3 face = glm::cross(c - a, d - b);
  const float len = glm::length(face);
  if (len < 1e-12f) return *this;
  FlatQuad(mesh_, a, b, c, d, face / len);
  return *this;
}

MeshBuilder& MeshBuilder::Append(const Mesh& mesh, const Mat4& transform) {
  // The inverse transpose keeps normals perpendicular under uneven scaling. Scaling x by 2 turns
  // the normal (1,1,0) into (0.5,1,0) before it is brought back to unit length.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  // A mirroring transform reverses the winding of every triangle; swapping two indices below
  // restores it, so that fronts stay fronts.
  const bool mirrored = glm::determinant(glm::mat3(transform)) < 0;
  const auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
  for (const Vertex& v : mesh.vertices) {
    Vec3 n = normalMatrix * v.normal;
    const float len = glm::length(n);
    mesh_.vertices.push_back(
        {Vec3(transform * Vec4(v.position, 1)), len > 0 ? n / len : v.normal, v.uv});
  }
  // Only triangles are copied, not the piece's submeshes: they all join the submesh being built at
  // the moment.
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const std::uint32_t a = base + mesh.indices[i], b = base + mesh.indices[i + 1],
                        c = base + mesh.indices[i + 2];
    if (mirrored) {
      mesh_.indices.insert(mesh_.indices.end(), {a, c, b});
    } else {
      mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }
  }
  return *this;
}

// Closes the range of indices added since the previous call. After one box of 36 indices it
// records {0, 36}, and the next range starts at 36. A call with nothing added records an empty
// range, which still takes up a slot.
MeshBuilder& MeshBuilder::NextSubMesh() {
  const auto end = static_cast<std::uint32_t>(mesh_.indices.size());
  mesh_.submeshes.push_back({subMeshStart_, end - subMeshStart_});
  subMeshStart_ = end;
  return *this;
}

MeshBuilder& MeshBuilder::SweepAlongPath(std::span<const Vec3> path, std::span<const Vec2> profile,
                                         const Vec3& up) {
  if (path.size() < 2 || profile.size() < 2) return *this;
  // A frame at every path point: tangent averaged over the neighbouring segments.
  std::vector<std::vector<Vec3>> rings(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    // At both ends of the path the missing neighbour is replaced by the point itself, so the
    // tangent there follows the single segment.
    const Vec3 prev = path[i > 0 ? i - 1 : i];
    const Vec3 next = path[i + 1 < path.size() ? i + 1 : i];
    Vec3 t = next - prev;
    // The tangent vanishes when the neighbours coincide, as on a path that doubles straight back;
    // normalizing it would give NaN. The same holds below for r when the path runs parallel to up.
    if (glm::dot(t, t) < 1e-12f) t = kForward;
    t = glm::normalize(t);
    Vec3 r = glm::cross(up, t);
    if (glm::dot(r, r) < 1e-12f) r = kRight;
    r = glm::normalize(r);
    const Vec3 u = glm::cross(t, r);
    // Profile x runs along r and y along u. For a path towards +Z with up = +Y, r is +X and u is
    // +Y, so the profile keeps its shape seen along the path.
    for (const Vec2& p : profile) rings[i].push_back(path[i] + r * p.x + u * p.y);
  }
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const Vec3 axisMid = (path[i] + path[i + 1]) * 0.5f;
    for (std::size_t k = 0; k < profile.size(); ++k) {
      // The last profile point connects back to the first, so the profile is a closed outline; the
      // two ends of the sweep stay open.
      const std::size_t k1 = (k + 1) % profile.size();
      Vec3 a = rings[i][k], b = rings[i + 1][k], c = rings[i + 1][k1], d = rings[i][k1];
      const Vec3 face = glm::cross(c - a, d - b);
      const Vec3 outward = (a + b + c + d) * 0.25f - axisMid;
      // Swapping b and d reverses the order, so the side faces away from the path whichever way
      // the profile runs. This relies on the profile surrounding its origin.
      if (glm::dot(face, outward) < 0) std::swap(b, d);
      Quad(a, b, c, d);
    }
  }
  return *this;
}

MeshBuilder& MeshBuilder::RepeatAlongPath(std::span<const Vec3> path, const Mesh& piece,
                                          float spacing, const Vec3& scale) {
  if (path.size() < 2 || spacing <= 0) return *this;
  float segmentStart = 0;  // path length before the current segment
  float next = 0;          // path length where the next piece goes
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const Vec3 seg = path[i + 1] - path[i];
    const float len = glm::length(seg);
    if (len < 1e-6f) continue;
    const Vec3 dir = seg / len;
    const Mat4 turn = glm::mat4_cast(LookRotation(dir));
    // Distances count along the whole path, so the spacing carries on around corners. With
    // segments of 3 and 4 and spacing 2, pieces land at 0 and 2, then at 4 and 6, which is 1 and 3
    // into the second segment. A piece exactly on a corner takes the direction of the segment that
    // ends there.
    for (; next <= segmentStart + len; next += spacing) {
      const Vec3 at = path[i] + dir * (next - segmentStart);
      Append(piece, glm::translate(Mat4(1), at) * turn * glm::scale(Mat4(1), scale));
    }
    segmentStart += len;
  }
  return *this;
}

std::shared_ptr<Mesh> MeshBuilder::Build() {
  // Triangles added after the last NextSubMesh become a final submesh. If it was never called, the
  // list stays empty and GetSubMesh treats the mesh as one piece.
  if (!mesh_.submeshes.empty() && subMeshStart_ < mesh_.indices.size()) NextSubMesh();
  auto out = std::make_shared<Mesh>();
  out->vertices = std::move(mesh_.vertices);
  out->indices = std::move(mesh_.indices);
  out->submeshes = std::move(mesh_.submeshes);
  out->Finish();
  // The builder starts over empty and can be used again; a leftover subMeshStart_ would put the
  // next mesh's first range at the wrong index.
  mesh_ = Mesh();
  subMeshStart_ = 0;
  return out;
}

}  // namespace ql
