// Mesh: triangles on the CPU (positions, normals, texture coordinates, optional submeshes
// for several material slots) plus the generated primitives and a builder for meshes made at
// run time (pieces placed along a path, profiles swept along a path).
//
// Guarantees: primitives are shared, built once, unit sized (see MeshShape) and never change.
// Triangles wind so that cross(b - a, c - a) points out of the surface; the renderer takes
// care of the mirrored (left-handed) view. Bounds are kept up to date by Finish().
// Costs: a mesh lives on the GPU once per mesh object; changing a mesh (Finish() again)
// re-uploads it on the next frame. Not thread safe.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/math.h"

namespace ql {

struct Vertex {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0};
};

struct SubMesh {
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

// The generated shapes, unit sized and centred on the origin:
// Box 1x1x1; Sphere diameter 1; Capsule and Cylinder along Y, height 2, radius 0.5;
// Plane 10x10 on XZ facing +Y; Quad 1x1 on XY facing -Z (towards a camera looking along +Z).
enum class MeshShape { None, Box, Sphere, Capsule, Cylinder, Plane, Quad };

template <>
struct EnumNames<MeshShape> {
  static constexpr std::pair<MeshShape, const char*> kEntries[] = {
      {MeshShape::None, "None"},         {MeshShape::Box, "Box"},
      {MeshShape::Sphere, "Sphere"},     {MeshShape::Capsule, "Capsule"},
      {MeshShape::Cylinder, "Cylinder"}, {MeshShape::Plane, "Plane"},
      {MeshShape::Quad, "Quad"}};
};

class Mesh {
 public:
  Mesh();

  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  // Empty: one submesh with every index.
  std::vector<SubMesh> submeshes;

  // Recomputes the bounds and marks the mesh changed (the GPU copy is refreshed).
  void Finish();

  std::uint64_t Id() const { return id_; }
  std::uint32_t Version() const { return version_; }
  int SubMeshCount() const { return submeshes.empty() ? 1 : static_cast<int>(submeshes.size()); }
  SubMesh GetSubMesh(int index) const;
  const Vec3& BoundsMin() const { return boundsMin_; }
  const Vec3& BoundsMax() const { return boundsMax_; }
  Vec3 BoundsCenter() const { return (boundsMin_ + boundsMax_) * 0.5f; }
  float BoundsRadius() const { return glm::length(boundsMax_ - boundsMin_) * 0.5f; }

  // The shared unit primitive of a shape (null for None).
  static std::shared_ptr<const Mesh> Primitive(MeshShape shape);

  // A coarser copy of the same shape, drawn in its place where it covers only a few pixels
  // (the round primitives have one; null for the rest).
  const Mesh* LowDetail() const { return lowDetail_.get(); }
  void SetLowDetail(std::shared_ptr<const Mesh> mesh) { lowDetail_ = std::move(mesh); }

 private:
  std::uint64_t id_;
  std::uint32_t version_ = 0;
  Vec3 boundsMin_{0};
  Vec3 boundsMax_{0};
  std::shared_ptr<const Mesh> lowDetail_;
};

// Builds meshes at run time. Faces added with flat normals give the low-poly look.
class MeshBuilder {
 public:
  // A triangle with its face normal (a, b, c counter-clockwise seen from outside).
  MeshBuilder& Triangle(const Vec3& a, const Vec3& b, const Vec3& c);
  // A flat quad a, b, c, d in order around its edge.
  MeshBuilder& Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);
  // Appends a whole mesh moved by a matrix (normals follow).
  MeshBuilder& Append(const Mesh& mesh, const Mat4& transform);
  // Starts a new submesh (material slot) for the triangles added next.
  MeshBuilder& NextSubMesh();
  // Sweeps a closed 2D profile (x right, y up, in the plane across the path) along a
  // polyline. Each segment gets flat side faces; the ends are left open.
  MeshBuilder& SweepAlongPath(std::span<const Vec3> path, std::span<const Vec2> profile,
                              const Vec3& up = kUp);
  // Copies of a piece placed every `spacing` units along a polyline, turned along it.
  MeshBuilder& RepeatAlongPath(std::span<const Vec3> path, const Mesh& piece, float spacing,
                               const Vec3& scale = Vec3(1));

  std::shared_ptr<Mesh> Build();

 private:
  Mesh mesh_;
  std::uint32_t subMeshStart_ = 0;
};

}  // namespace ql
