// MeshCollider: a triangle mesh. On a body, or when `convex` is set, it collides as the
// convex hull of its vertices; as static scenery it is the exact triangle mesh (hit from
// both sides). Building the hull or the triangle tree costs time proportional to the mesh,
// once per change of the mesh or the object's scale.
#pragma once

#include <vector>

#include "engine/physics/collider.h"

class btTriangleIndexVertexArray;

namespace ql {

class MeshCollider : public Collider {
 public:
  MeshCollider();
  ~MeshCollider() override;

  static void DeclareFields(FieldList<MeshCollider>& f);
  // What the shape needs: three vertices, whole triangles, indices within the vertices.
  std::vector<std::string> Validate() const;

  // Vertices in the object's frame; three indices per triangle.
  void SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles);
  const std::vector<Vec3>& Vertices() const { return vertices_; }
  const std::vector<int>& Triangles() const { return triangles_; }
  bool IsConvex() const { return convex_; }
  void SetConvex(bool convex);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool forBody) override;
  float Volume(const Vec3& scale) const override;

 private:
  std::vector<Vec3> vertices_;
  std::vector<int> triangles_;
  bool convex_ = false;
  // Storage the triangle shape reads from; replaced only after the old shape left Bullet.
  std::vector<int> shapeTriangles_;
  std::vector<float> scaledVertices_;
  std::unique_ptr<btTriangleIndexVertexArray> triangleArray_;
};

}  // namespace ql
