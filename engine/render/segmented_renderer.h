// SegmentedRenderer: a character made of simple shapes that ride on its rig's bones. It plays
// the part a skinned mesh renderer plays elsewhere: one component (on the character's body
// object) with the character's material slots, so swapping slot i (a dead, frozen or hit
// look) recolours every part drawn with that slot at once.
//
// `bones` are the rig's bone objects (references, remapped when the character is copied);
// each part names a bone by index, a shape, a pose relative to the bone and a material slot.
// A part whose bone is gone or whose slot is empty is skipped. Costs: one matrix product per
// part per frame.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace ql {

struct BodyPart {
  int bone = 0;  // index into the renderer's bones
  MeshShape shape = MeshShape::Box;
  Vec3 position{0};  // relative to the bone
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1};
  int slot = 0;  // material slot

  static void DeclareFields(FieldList<BodyPart>& f) {
    f.Add("bone", &BodyPart::bone)
        .Add("shape", &BodyPart::shape)
        .Add("position", &BodyPart::position)
        .Range(-10000, 10000)
        .Add("rotation", &BodyPart::rotation)
        .Add("scale", &BodyPart::scale)
        .Range(0, 1000)
        .Add("slot", &BodyPart::slot)
        .Range(0, 63);
  }
};

class SegmentedRenderer : public Renderer {
 public:
  const std::vector<Ref<SceneObject>>& Bones() const { return bones_; }
  void SetBones(std::vector<Ref<SceneObject>> bones) { bones_ = std::move(bones); }
  int AddBone(SceneObject& bone);
  const std::vector<BodyPart>& Parts() const { return parts_; }
  void SetParts(std::vector<BodyPart> parts) { parts_ = std::move(parts); }
  void AddPart(const BodyPart& part) { parts_.push_back(part); }

  void CollectDraws(DrawCollector& out) const override;

  static void DeclareFields(FieldList<SegmentedRenderer>& f) {
    f.Inherit<Renderer>().Add("bones", &SegmentedRenderer::bones_).Add("parts", &SegmentedRenderer::parts_);
  }

 private:
  std::vector<Ref<SceneObject>> bones_;
  std::vector<BodyPart> parts_;
};

}  // namespace ql
