/*
 * Holds the proportions of a humanoid as two constant tables, one of bones and one of body shapes,
 * and creates scene objects from them at a chosen height. BuildHumanoidRig makes the bones first
 * and then, if asked, a skin object whose renderer refers to bones by their index in the enum.
 * HumanoidBody runs that build when it wakes and passes the same height ratio to the animation
 * state machine, so clip offsets fit the skeleton. Both the name lookups and the build depend on
 * the bone table following the order of HumanoidBone.
 */
#include "engine/anim/humanoid_rig.h"

#include "engine/anim/animation_state_machine.h"
#include "engine/render/segmented_renderer.h"

namespace ql {
namespace {

using B = HumanoidBone;

// One row per HumanoidBone, in enum order. A parent must stand above its children, because the
// build loop looks up the parent's finished object.
struct BoneSpec {
  const char* name;
  // Count marks the row that hangs directly on the root object.
  B parent;
  Vec3 offset;  // from the parent, for a rig 18 units tall
};

// Proportions of an 18-unit figure: hips at 9.5, shoulders at 14.3, head top near 18.
constexpr BoneSpec kBones[kHumanoidBoneCount] = {
    {"mixamorig:Hips", B::Count, {0, 9.5f, 0}},
    {"mixamorig:Spine", B::Hips, {0, 1.0f, 0}},
    {"mixamorig:Spine1", B::Spine, {0, 1.3f, 0}},
    {"mixamorig:Spine2", B::Spine1, {0, 1.3f, 0}},
    {"mixamorig:Neck", B::Spine2, {0, 1.6f, 0}},
    {"mixamorig:Head", B::Neck, {0, 0.9f, 0}},
    {"mixamorig:LeftShoulder", B::Spine2, {-0.5f, 1.2f, 0}},
    {"mixamorig:LeftArm", B::LeftShoulder, {-1.5f, 0, 0}},
    {"mixamorig:LeftForeArm", B::LeftArm, {0, -3.0f, 0}},
    {"mixamorig:LeftHand", B::LeftForeArm, {0, -2.8f, 0}},
    {"mixamorig:RightShoulder", B::Spine2, {0.5f, 1.2f, 0}},
    {"mixamorig:RightArm", B::RightShoulder, {1.5f, 0, 0}},
    {"mixamorig:RightForeArm", B::RightArm, {0, -3.0f, 0}},
    {"mixamorig:RightHand", B::RightForeArm, {0, -2.8f, 0}},
    {"mixamorig:LeftUpLeg", B::Hips, {-1.0f, -0.4f, 0}},
    {"mixamorig:LeftLeg", B::LeftUpLeg, {0, -4.2f, 0}},
    {"mixamorig:LeftFoot", B::LeftLeg, {0, -4.1f, 0}},
    {"mixamorig:RightUpLeg", B::Hips, {1.0f, -0.4f, 0}},
    {"mixamorig:RightLeg", B::RightUpLeg, {0, -4.2f, 0}},
    {"mixamorig:RightFoot", B::RightLeg, {0, -4.1f, 0}},
};

enum class RigShapeKind { Box, Capsule, Sphere };

// Box: full extents; Capsule: diameter, full height along Y; Sphere: diameter.
struct ShapeSpec {
  B bone;
  RigShapeKind kind;
  Vec3 size;
  // Measured from the bone's origin. The upper arm uses -1.5, half of the 3.0 down to the forearm,
  // which puts the shape midway along the limb.
  Vec3 offset;
  int slot;
};

constexpr ShapeSpec kShapes[] = {
    {B::Hips, RigShapeKind::Box, {3.0f, 1.6f, 1.7f}, {0, 0.1f, 0}, kBottomSlot},
    {B::Spine, RigShapeKind::Box, {2.8f, 1.3f, 1.6f}, {0, 0.65f, 0}, kTopSlot},
    {B::Spine1, RigShapeKind::Box, {3.0f, 1.4f, 1.7f}, {0, 0.65f, 0}, kTopSlot},
    {B::Spine2, RigShapeKind::Box, {3.8f, 1.9f, 1.9f}, {0, 0.85f, 0}, kTopSlot},
    {B::Neck, RigShapeKind::Capsule, {0.9f, 1.1f, 0.9f}, {0, 0.45f, 0}, kSkinSlot},
    {B::Head, RigShapeKind::Sphere, {2.4f, 2.4f, 2.4f}, {0, 1.15f, 0.1f}, kSkinSlot},
    {B::LeftArm, RigShapeKind::Capsule, {1.0f, 3.3f, 1.0f}, {0, -1.5f, 0}, kTopSlot},
    {B::LeftForeArm, RigShapeKind::Capsule, {0.85f, 3.1f, 0.85f}, {0, -1.4f, 0}, kSkinSlot},
    {B::LeftHand, RigShapeKind::Box, {0.5f, 1.1f, 0.8f}, {0, -0.55f, 0}, kSkinSlot},
    {B::RightArm, RigShapeKind::Capsule, {1.0f, 3.3f, 1.0f}, {0, -1.5f, 0}, kTopSlot},
    {B::RightForeArm, RigShapeKind::Capsule, {0.85f, 3.1f, 0.85f}, {0, -1.4f, 0}, kSkinSlot},
    {B::RightHand, RigShapeKind::Box, {0.5f, 1.1f, 0.8f}, {0, -0.55f, 0}, kSkinSlot},
    {B::LeftUpLeg, RigShapeKind::Capsule, {1.5f, 4.7f, 1.5f}, {0, -2.1f, 0}, kBottomSlot},
    {B::LeftLeg, RigShapeKind::Capsule, {1.2f, 4.5f, 1.2f}, {0, -2.05f, 0}, kBottomSlot},
    {B::LeftFoot, RigShapeKind::Box, {1.0f, 0.8f, 2.4f}, {0, -0.4f, 0.6f}, kBottomSlot},
    {B::RightUpLeg, RigShapeKind::Capsule, {1.5f, 4.7f, 1.5f}, {0, -2.1f, 0}, kBottomSlot},
    {B::RightLeg, RigShapeKind::Capsule, {1.2f, 4.5f, 1.2f}, {0, -2.05f, 0}, kBottomSlot},
    {B::RightFoot, RigShapeKind::Box, {1.0f, 0.8f, 2.4f}, {0, -0.4f, 0.6f}, kBottomSlot},
};

}  // namespace

// Count and values out of range give an empty string instead of reading past the table.
const char* HumanoidBoneName(HumanoidBone bone) {
  const int i = static_cast<int>(bone);
  return i >= 0 && i < kHumanoidBoneCount ? kBones[i].name : "";
}

// Invalid input also gives Count, so a loop climbing through parents can stop on that one value.
HumanoidBone HumanoidBoneParent(HumanoidBone bone) {
  const int i = static_cast<int>(bone);
  return i >= 0 && i < kHumanoidBoneCount ? kBones[i].parent : HumanoidBone::Count;
}

// Resets out first, but on failure leaves it partly filled with the bones found before the missing
// one, so use it only when this returns true.
bool HumanoidRig::Find(SceneObject& root, HumanoidRig& out) {
  out = HumanoidRig{};
  out.root = &root;
  for (int i = 0; i < kHumanoidBoneCount; ++i) {
    Transform* t = root.GetTransform().FindDeep(kBones[i].name);
    if (!t) return false;
    out.bones[static_cast<std::size_t>(i)] = &t->Object();
  }
  // The skin is optional: a rig built without shapes is still found, with skin left null.
  if (auto* skin = root.GetInChildren<SegmentedRenderer>(true)) out.skin = &skin->Object();
  return true;
}

// Does not look for an existing rig, so a second call adds a second set of bones;
// HumanoidBody::Awake checks beforehand.
HumanoidRig BuildHumanoidRig(SceneObject& root, const HumanoidRigOptions& options) {
  World& world = root.GetWorld();
  // A height of 36 gives a scale of 2 and puts the hips at 19.
  const float scale = options.height / 18.0f;
  HumanoidRig rig;
  rig.root = &root;
  for (int i = 0; i < kHumanoidBoneCount; ++i) {
    const BoneSpec& entry = kBones[i];
    SceneObject* parent = entry.parent == B::Count ? &root : rig.Bone(entry.parent);
    SceneObject& bone = world.CreateObject(entry.name, parent);
    bone.GetTransform().SetLocalPosition(entry.offset * scale);
    rig.bones[static_cast<std::size_t>(i)] = &bone;
  }
  if (options.shapes) {
    SceneObject& skinObject = world.CreateObject(options.skinObjectName, &root);
    auto& renderer = skinObject.AddComponent<SegmentedRenderer>();
    // Bones are added in enum order, which is what makes the enum value stored in part.bone the
    // right index.
    for (SceneObject* bone : rig.bones) renderer.AddBone(*bone);
    renderer.SetSharedMaterials(options.materials);
    for (const ShapeSpec& entry : kShapes) {
      // Bulk widens X and Z only: at height 18 and bulk 2, the hips box of 3.0 x 1.6 x 1.7 becomes
      // 6.0 x 1.6 x 3.4. Offsets ignore bulk, so the parts stay on their bones.
      const Vec3 size = entry.size * scale * Vec3(options.bulk, 1, options.bulk);
      BodyPart part;
      part.bone = static_cast<int>(entry.bone);
      part.position = entry.offset * scale;
      part.slot = entry.slot;
      switch (entry.kind) {
        case RigShapeKind::Box:
          part.shape = MeshShape::Box;
          part.scale = size;
          break;
        case RigShapeKind::Capsule:  // the unit capsule is 2 high and 1 across
          part.shape = MeshShape::Capsule;
          // An upper arm 3.3 tall therefore gets a Y scale of 1.65.
          part.scale = Vec3(size.x, size.y * 0.5f, size.z);
          break;
        case RigShapeKind::Sphere:
          part.shape = MeshShape::Sphere;
          part.scale = size;
          break;
      }
      renderer.AddPart(part);
    }
    rig.skin = &skinObject;
  }
  return rig;
}

void HumanoidBody::Awake() {
  // The hips alone decide whether a rig is already there; the other bones are not checked.
  if (!GetTransform().FindDeep(HumanoidBoneName(HumanoidBone::Hips))) {
    HumanoidRigOptions options;
    options.height = height;
    options.bulk = bulk;
    options.shapes = shapes;
    options.skinObjectName = skinObjectName;
    options.materials = materials;
    BuildHumanoidRig(Object(), options);
  }
  // Set even when the rig already existed, so height must describe that rig too. A height of 9
  // gives 0.5. A state machine added after this point keeps its own offsetScale.
  if (auto* machine = Object().Get<AnimationStateMachine>()) machine->offsetScale = height / 18.0f;
}

}  // namespace ql
