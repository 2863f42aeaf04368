// HingeJoint: ties its object's body to a connected body (or to the world when none is
// set) so that they turn about one axis through an anchor point, optionally within limits.
// The two bodies do not collide with each other while jointed.
//
// Guarantees: destroying or disabling the joint, its body or the connected body frees the
// other at once (a joint whose connected body is gone never falls back to the world).
// Does not: break under load, drive a motor, or keep the connected body's pose.
// Costs: one constraint row set in the solver per step.
#pragma once

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

class btHingeConstraint;

namespace ql {

class RigidBody;
class PhysicsWorld;

class HingeJoint : public Component {
 public:
  HingeJoint();
  ~HingeJoint() override;

  static void DeclareFields(FieldList<HingeJoint>& f);
  // What making the joint needs: a direction, a body of its own, another body to hold.
  std::vector<std::string> Validate() const;

  RigidBody* ConnectedBody() const { return connectedBody_.Get(); }
  void SetConnectedBody(RigidBody* body);
  // In the object's local frame; read when the joint is made.
  const Vec3& Anchor() const { return anchor_; }
  void SetAnchor(const Vec3& anchor);
  const Vec3& Axis() const { return axis_; }
  void SetAxis(const Vec3& axis);
  // Degrees about the axis, relative to the pose at which the joint was made.
  void SetLimits(float minDegrees, float maxDegrees);
  void ClearLimits();
  bool HasLimits() const { return useLimits_; }
  float Angle() const;
  // Whether the joint currently holds its bodies together.
  bool IsConnected() const { return constraint_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;
  void OnSuspend() override;
  void OnResume() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;

  Ref<RigidBody> connectedBody_;
  Vec3 anchor_{0};
  Vec3 axis_{1, 0, 0};
  bool useLimits_ = false;
  float minAngle_ = -45;
  float maxAngle_ = 45;

  PhysicsWorld* physics_ = nullptr;
  std::unique_ptr<btHingeConstraint> constraint_;
  RigidBody* body_ = nullptr;       // bodies the constraint was made with
  RigidBody* connected_ = nullptr;
  bool wantsConnectedBody_ = false;
  bool pending_ = false;
  // Out of the simulation while a body or the joint is suspended; the constraint is kept so
  // that it comes back with the frames and limits it was made with.
  bool parked_ = false;
  // Made while its connected body was suspended: listed to be made when that body returns.
  bool waiting_ = false;
  bool everBuilt_ = false;
};

}  // namespace ql
