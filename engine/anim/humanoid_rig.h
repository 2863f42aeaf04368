// The humanoid rig: the bone hierarchy every character animation and ragdoll is written
// for, named with the prefix "mixamorig:", built at any height (a bot is about 18 units
// tall; clips are written for that height and scale with it), with simple shapes on the
// bones and material slots by part group.
//
// Guarantees: bones have identity rest rotations, so a clip's Euler keys are the bone's
// whole local rotation; Left bones lie on -X (the character faces +Z, Y up); the feet touch
// the root's origin; every bone is found by name (Transform::FindDeep) under the root.
// The shapes are the parts of a SegmentedRenderer on the skin object (named as the bot
// templates expect, "man-swimsuit"), with material slots 0 skin, 1 top, 2 bottom: swapping
// a slot's material recolours that part group of the whole body.
// Does not: skin a mesh, or build physics (the puppet layer builds the ragdoll from the rig).
// Cost: building creates 21 objects and one renderer of 18 parts; nothing per frame.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/material.h"

namespace ql {

enum class HumanoidBone {
  Hips,
  Spine,
  Spine1,
  Spine2,
  Neck,
  Head,
  LeftShoulder,
  LeftArm,
  LeftForeArm,
  LeftHand,
  RightShoulder,
  RightArm,
  RightForeArm,
  RightHand,
  LeftUpLeg,
  LeftLeg,
  LeftFoot,
  RightUpLeg,
  RightLeg,
  RightFoot,
  Count
};
inline constexpr int kHumanoidBoneCount = static_cast<int>(HumanoidBone::Count);
inline constexpr const char* kRigPrefix = "mixamorig:";

// "mixamorig:Hips" and so on.
const char* HumanoidBoneName(HumanoidBone bone);
// Parent bone, or Count for the hips.
HumanoidBone HumanoidBoneParent(HumanoidBone bone);

inline constexpr int kSkinSlot = 0, kTopSlot = 1, kBottomSlot = 2;

struct HumanoidRigOptions {
  float height = 18;
  float bulk = 1;  // widens the shapes (a hulk), not the skeleton
  bool shapes = true;
  std::string skinObjectName = "man-swimsuit";
  // One per slot (skin, top, bottom); a slot left empty draws nothing.
  std::vector<std::shared_ptr<Material>> materials;
};

// Bones of a built rig; pointers are valid while the rig's objects live.
struct HumanoidRig {
  SceneObject* root = nullptr;
  SceneObject* skin = nullptr;  // carries the SegmentedRenderer
  std::array<SceneObject*, kHumanoidBoneCount> bones{};
  SceneObject* Bone(HumanoidBone b) const { return bones[static_cast<std::size_t>(b)]; }
  // Finds an existing rig under root (bones by name); false when a bone is missing.
  static bool Find(SceneObject& root, HumanoidRig& out);
};

// Builds the bones (and, if asked, shapes and the skin object) under root, at the root's
// origin. The hips are root's first child after any children it already has.
HumanoidRig BuildHumanoidRig(SceneObject& root, const HumanoidRigOptions& options = {});

// A data-authored rig: builds the rig under its object on creation (unless one is there
// already, as in a copy of a built character) and scales the clip offsets of an
// AnimationStateMachine on the same object to the rig's height.
class HumanoidBody : public Component {
 public:
  float height = 18;
  float bulk = 1;
  bool shapes = true;
  std::string skinObjectName = "man-swimsuit";
  std::vector<std::shared_ptr<Material>> materials;

  static void DeclareFields(FieldList<HumanoidBody>& f) {
    f.Add("height", &HumanoidBody::height)
        .Range(1, 1000)
        .Add("bulk", &HumanoidBody::bulk)
        .Range(0.01, 100)
        .Add("shapes", &HumanoidBody::shapes)
        .Add("skinObjectName", &HumanoidBody::skinObjectName)
        .Add("materials", &HumanoidBody::materials);
  }
  void Awake() override;
};

}  // namespace ql
