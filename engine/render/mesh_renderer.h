// MeshRenderer: draws one mesh at its object's transform, submesh i with material slot i.
// The mesh is a generated primitive named in data ("shape") or one set at run time.
#pragma once

#include <memory>

#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace ql {

class MeshRenderer : public Renderer {
 public:
  // The mesh set at run time, else the shape's primitive, else null.
  std::shared_ptr<const Mesh> GetMesh() const { return mesh_ ? mesh_ : Mesh::Primitive(shape_); }
  void SetMesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }
  MeshShape Shape() const { return shape_; }
  void SetShape(MeshShape shape) {
    shape_ = shape;
    mesh_.reset();
  }

  void CollectDraws(DrawCollector& out) const override;

  static void DeclareFields(FieldList<MeshRenderer>& f) {
    f.Inherit<Renderer>().Add("shape", &MeshRenderer::shape_).Add("mesh", &MeshRenderer::mesh_);
  }

 private:
  MeshShape shape_ = MeshShape::None;
  std::shared_ptr<const Mesh> mesh_;
};

}  // namespace ql
