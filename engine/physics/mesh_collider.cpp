/*
 * Builds a Bullet shape from authored vertices and indices: a convex hull for bodies or convex
 * meshes, a triangle tree for other static ones. Validate reports problems in the data, and
 * BuildShape repeats the checks because SetMesh accepts any arrays. The triangle shape reads from
 * member storage, which has to stay in place as long as the shape does.
 */
#include "engine/physics/mesh_collider.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/bullet_glue.h"

namespace ql {

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::DeclareFields(FieldList<MeshCollider>& f) {
  f.Inherit<Collider>()
      .Add("vertices", &MeshCollider::vertices_)
      .Range(-10000, 10000)
      .Add("triangles", &MeshCollider::triangles_)
      .Add("convex", &MeshCollider::convex_);
}

std::vector<std::string> MeshCollider::Validate() const {
  std::vector<std::string> problems;
  if (vertices_.size() < 3)
    problems.push_back("vertices: needs at least 3, has " + std::to_string(vertices_.size()));
  // Triangles matter only off a body and when not convex, but an object may lose its body.
  if (!convex_ && (triangles_.empty() || triangles_.size() % 3 != 0))
    problems.push_back("triangles: " + std::to_string(triangles_.size()) +
                       " indices is not a positive multiple of 3");
  for (std::size_t i = 0; i < triangles_.size(); ++i) {
    if (triangles_[i] < 0 || static_cast<std::size_t>(triangles_[i]) >= vertices_.size()) {
      problems.push_back("triangles[" + std::to_string(i) + "]: the index " +
                         std::to_string(triangles_[i]) + " is outside the " +
                         std::to_string(vertices_.size()) + " vertices");
      // One bad index is enough; a broken mesh could otherwise list thousands.
      break;
    }
  }
  return problems;
}

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
  vertices_ = std::move(vertices);
  triangles_ = std::move(triangles);
  ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
  convex_ = convex;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const Vec3& scale, bool forBody) {
  if (vertices_.size() < 3) {
    Log::Error("MeshCollider on \"{}\": needs at least 3 vertices, has {}", Object().Name(), vertices_.size());
    return nullptr;
  }
  // The hull needs only the points, so the triangle indices are neither checked nor read on this
  // path.
  if (forBody || convex_) {
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false puts off the bounds update, which recalcLocalAabb then does once for all
    // points.
    for (const Vec3& v : vertices_) hull->addPoint(bullet::ToBt(v * scale), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    hull->setMargin(0.01f);
    return hull;
  }
  if (triangles_.empty() || triangles_.size() % 3 != 0) {
    Log::Error("MeshCollider on \"{}\": {} triangle indices is not a positive multiple of 3", Object().Name(),
               triangles_.size());
    return nullptr;
  }
  // Bullet does not check indices against the vertex count, so a bad one would read outside the
  // array.
  for (std::size_t i = 0; i < triangles_.size(); ++i) {
    if (triangles_[i] < 0 || static_cast<std::size_t>(triangles_[i]) >= vertices_.size()) {
      Log::Error("MeshCollider on \"{}\": triangle index {} at [{}] is outside the {} vertices", Object().Name(),
                 triangles_[i], i, vertices_.size());
      return nullptr;
    }
  }
  // The shape reads these copies, so SetMesh may replace the authored arrays at any time.
  shapeTriangles_ = triangles_;
  scaledVertices_.clear();
  scaledVertices_.reserve(vertices_.size() * 3);
  for (const Vec3& v : vertices_) {
    const Vec3 s = v * scale;
    scaledVertices_.insert(scaledVertices_.end(), {s.x, s.y, s.z});
  }
  // Strides are in bytes. A quad of 4 vertices and 6 indices gives 2 triangles over 12 floats.
  auto array = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(triangles_.size() / 3), shapeTriangles_.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(vertices_.size()), scaledVertices_.data(), static_cast<int>(3 * sizeof(float)));
  auto shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
  // The shape keeps only a pointer to the array, so this member owns it; moving the unique_ptr
  // leaves its address unchanged.
  triangleArray_ = std::move(array);
  return shape;
}

// Returns the volume of the scaled bounding box, a cheap upper bound: a tetrahedron on the three
// unit axes counts as 1, not 1/6. A flat mesh can give 0, and RebuildBody shares the mass evenly
// when the total is 0.
float MeshCollider::Volume(const Vec3& scale) const {
  if (vertices_.empty()) return 0;
  Vec3 lo = vertices_[0] * scale, hi = lo;
  for (const Vec3& v : vertices_) {
    // Scaled before comparing, so a negative scale still gives lo below hi.
    lo = glm::min(lo, v * scale);
    hi = glm::max(hi, v * scale);
  }
  const Vec3 d = hi - lo;
  return d.x * d.y * d.z;
}

}  // namespace ql
