/*
 * Turns a humanoid rig at rest into a ragdoll by walking a fixed table of parts, parents first.
 * Each entry becomes an object nested under its parent's object, with a body, one collider and,
 * except for the root, a hinge to the parent's body. Sizes scale with the requested height, and
 * bulk widens boxes and capsules without lengthening them. The puppet is bound last, once target,
 * mode and parts are in place.
 */
#include "engine/puppet/puppet_builder.h"

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"

namespace ql {
namespace {

using B = HumanoidBone;
enum class Shape { Box, Capsule, Sphere };

struct PartSpec {
  B bone;
  // A parent must come earlier in kParts than its children, since the builder looks up the
  // parent's object while creating the child.
  B parent;  // Count for the root
  Shape shape;
  Vec3 size;    // box extents; capsule (diameter, full height, -); sphere (diameter)
  Vec3 centre;  // in the bone's frame, for a rig 18 units tall
  float mass;   // share of the whole body
};

// Slimmer than the drawn shapes so that neighbours that are not jointed never start in
// contact (a forearm beside the chest, a thigh beside the other).
constexpr PartSpec kParts[] = {
    {B::Hips, B::Count, Shape::Box, {2.6f, 1.8f, 1.6f}, {0, 0.1f, 0}, 0.15f},
    {B::Spine1, B::Hips, Shape::Box, {2.8f, 4.0f, 1.7f}, {0, 0.9f, 0}, 0.20f},
    {B::Head, B::Spine1, Shape::Sphere, {2.4f, 2.4f, 2.4f}, {0, 1.15f, 0.1f}, 0.08f},
    {B::LeftArm, B::Spine1, Shape::Capsule, {0.9f, 3.0f, 0}, {0, -1.5f, 0}, 0.04f},
    {B::LeftForeArm, B::LeftArm, Shape::Capsule, {0.8f, 3.9f, 0}, {0, -1.9f, 0}, 0.03f},
    {B::RightArm, B::Spine1, Shape::Capsule, {0.9f, 3.0f, 0}, {0, -1.5f, 0}, 0.04f},
    {B::RightForeArm, B::RightArm, Shape::Capsule, {0.8f, 3.9f, 0}, {0, -1.9f, 0}, 0.03f},
    {B::LeftUpLeg, B::Hips, Shape::Capsule, {1.4f, 4.4f, 0}, {0, -2.1f, 0}, 0.125f},
    {B::LeftLeg, B::LeftUpLeg, Shape::Capsule, {1.1f, 4.9f, 0}, {0, -2.35f, 0}, 0.085f},
    {B::RightUpLeg, B::Hips, Shape::Capsule, {1.4f, 4.4f, 0}, {0, -2.1f, 0}, 0.125f},
    {B::RightLeg, B::RightUpLeg, Shape::Capsule, {1.1f, 4.9f, 0}, {0, -2.35f, 0}, 0.085f},
};

}  // namespace

Puppet& BuildPuppet(SceneObject& owner, const HumanoidRig& rig, const PuppetOptions& options) {
  SceneObject& object = owner.GetWorld().CreateObject("Puppet", &owner);
  Puppet& puppet = object.AddComponent<Puppet>();
  BuildPuppetParts(puppet, rig, options);
  return puppet;
}

void BuildPuppetParts(Puppet& puppet, const HumanoidRig& rig, const PuppetOptions& options) {
  World& world = puppet.GetWorld();
  // A second build would hang a duplicate ragdoll on the same object, so any child stops the
  // build; target and mode then stay as they were.
  if (puppet.GetTransform().ChildCount() > 0) {
    Log::Error("Puppet on \"{}\" already has children; its parts were not built",
               puppet.Object().Name());
    return;
  }
  // Table lengths are for a height of 18, so a rig 9 units tall halves them: a thigh capsule goes
  // from 4.4 to 2.2 long.
  const float scale = options.height / 18.0f;
  const Vec3 widen(options.bulk, 1, options.bulk);
  const Quat facing = rig.root->GetTransform().Rotation();
  SceneObject* made[kHumanoidBoneCount] = {};
  for (const PartSpec& entry : kParts) {
    // The rig must hold every bone in kParts, because the bone's position is read below to place
    // the part.
    SceneObject* bone = rig.Bone(entry.bone);
    SceneObject* parent =
        entry.parent == B::Count ? &puppet.Object() : made[static_cast<int>(entry.parent)];
    SceneObject& part = world.CreateObject(HumanoidBoneName(entry.bone), parent);
    made[static_cast<int>(entry.bone)] = &part;
    part.SetTag(options.tag);
    part.SetLayer(options.layer);
    // Body frames line up with the bones at rest, so a body's pose is its bone's pose.
    part.GetTransform().SetPositionAndRotation(bone->GetTransform().Position(), facing);
    RigidBody& body = part.AddComponent<RigidBody>();
    body.SetMass(options.mass * entry.mass);
    body.SetAngularDrag(2);
    body.SetKinematic(options.mode == PuppetMode::Kinematic);
    const Vec3 centre = entry.centre * scale;
    switch (entry.shape) {
      case Shape::Box: {
        auto& box = part.AddComponent<BoxCollider>();
        box.SetSize(entry.size * scale * widen);
        box.SetCentre(centre);
        break;
      }
      case Shape::Capsule: {
        auto& capsule = part.AddComponent<CapsuleCollider>();
        // With bulk 1.5 at scale 1, a thigh's radius grows from 0.7 to 1.05 while its height stays
        // 4.4.
        capsule.SetRadius(entry.size.x * 0.5f * scale * options.bulk);
        capsule.SetHeight(entry.size.y * scale);
        capsule.SetCentre(centre);
        break;
      }
      case Shape::Sphere: {
        auto& sphere = part.AddComponent<SphereCollider>();
        sphere.SetRadius(entry.size.x * 0.5f * scale * options.bulk);
        sphere.SetCentre(centre);
        break;
      }
    }
    if (entry.parent != B::Count) {
      auto& joint = part.AddComponent<HingeJoint>();
      joint.SetConnectedBody(made[static_cast<int>(entry.parent)]->Get<RigidBody>());
      // The part's origin sits on its bone, so a zero anchor puts the hinge at the knee, elbow or
      // other joint itself.
      joint.SetAnchor(Vec3(0));
      joint.SetAxis(kRight);
      // The part has just been placed in the rest pose, so its current turn is 0.
      ApplyPuppetJointLimits(joint, part.Name(), 0);
    }
  }
  // Rebind re-reads the target's bones as well as the parts, so the target must be set first.
  puppet.target = rig.root;
  puppet.mode = options.mode;
  puppet.Rebind();
}

}  // namespace ql
