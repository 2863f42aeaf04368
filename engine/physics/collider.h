// Collider: the shape of a scene object for collisions, triggers, ray casts and pointer
// picks. The concrete shapes are BoxCollider, SphereCollider, CapsuleCollider and
// MeshCollider. A collider belongs to the nearest RigidBody on its object or an ancestor
// (all of a body's solid colliders form one compound); without one it is static scenery.
//
// Guarantees: enabling, disabling, switching the trigger flag or changing the shape is
// allowed at any time, contact callbacks included; the change reaches the simulation before
// the next step or query, and contacts of a collider that leaves the simulation end with one
// exit callback on the other side. A trigger reports overlaps and never pushes.
// Does not: follow a static collider's transform continuously (a moved static collider is
// re-placed at the next step, which also wakes the bodies around its new place); support
// per-child layers for collision filtering (a body's colliders use the body object's layer
// against others; ray casts still check each collider's own layer).
// Costs: a static collider that does not move costs nothing per step.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"

class btCollisionShape;
class btCollisionObject;

namespace ql {

class RigidBody;
class PhysicsWorld;

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  static void DeclareFields(FieldList<Collider>& f);

  bool IsTrigger() const { return trigger_; }
  void SetTrigger(bool trigger);
  // Offset of the shape's centre in the object's local frame (scaled with the object).
  const Vec3& Centre() const { return centre_; }
  void SetCentre(const Vec3& centre);

  // The body this collider is part of, null while static or not simulated.
  RigidBody* Body() const { return owner_; }
  // Whether the collider currently has a shape in the simulation.
  bool InSimulation() const { return placement_ != Placement::None; }

  void OnEnable() override;
  void OnDisable() override;
  void OnSuspend() override;
  void OnResume() override;
  void OnDestroy() override;

 protected:
  // Concrete colliders rebuild their shape through this after a change of their fields.
  void ShapeChanged();
  // The shape for the given world scale, centred on the origin; null (after logging why)
  // when the fields describe no valid shape. forBody asks for a convex shape.
  virtual std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool forBody) = 0;
  // Volume at that scale, for spreading a body's mass over its colliders.
  virtual float Volume(const Vec3& scale) const = 0;

 private:
  friend class PhysicsWorld;
  friend class RigidBody;
  enum class Placement : std::uint8_t { None, Child, Trigger, Static };

  // Authored
  bool trigger_ = false;
  Vec3 centre_{0};

  PhysicsWorld* physics_ = nullptr;
  RigidBody* owner_ = nullptr;
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> object_;  // own object when Trigger or Static
  // The shape's pose in the body frame (Child, Trigger) or in the world (Static).
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 shapeScale_{1};
  const void* syncedParent_ = nullptr;
  unsigned syncedVersion_ = 0;
  std::uint64_t id_ = 0;
  std::uint32_t aliveStep_ = 0;  // the step alive_ was found in
  bool alive_ = false;
  int listIndex_ = -1;  // in the world's static or follower list
  int childIndex_ = -1;
  int layer_ = 0;       // layer used for pair filtering
  Placement placement_ = Placement::None;
  int pendingSlot_ = -1;  // in the world's pending list, so that leaving it needs no search
  bool onOtherObject_ = false;  // part of a body whose object is an ancestor
  bool inMovingList_ = false;
};

}  // namespace ql
