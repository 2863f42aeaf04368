/*
 * Feeds a hinge's authored fields and lifecycle events to PhysicsWorld, which owns the timing of
 * everything that touches the simulation. Enabling or resuming only queues the joint; the
 * constraint is made or put back in the world's next Flush, before a step or ray cast. Setters
 * that alter the frames drop the constraint and queue a new one, while limit changes go straight
 * into the live one.
 */
#include "engine/physics/hinge_joint.h"

#include <glm/trigonometric.hpp>

#include "engine/physics/bullet_glue.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace ql {

HingeJoint::HingeJoint() = default;
HingeJoint::~HingeJoint() = default;

void HingeJoint::DeclareFields(FieldList<HingeJoint>& f) {
  f.Add("connectedBody", &HingeJoint::connectedBody_)
      .Add("anchor", &HingeJoint::anchor_)
      .Range(-10000, 10000)
      .Add("axis", &HingeJoint::axis_)
      .Range(-1, 1)
      .Add("useLimits", &HingeJoint::useLimits_)
      .Add("minAngle", &HingeJoint::minAngle_)
      .Range(-180, 180)
      .Add("maxAngle", &HingeJoint::maxAngle_)
      .Range(-180, 180);
}

std::vector<std::string> HingeJoint::Validate() const {
  std::vector<std::string> problems;
  // Compares the squared length, so an axis shorter than about 0.001 is reported.
  if (glm::dot(axis_, axis_) < 1e-6f) problems.push_back("axis: a zero axis has no direction");
  if (!Object().Get<RigidBody>()) problems.push_back("needs a RigidBody on the same object");
  if (connectedBody_.Get() && &connectedBody_.Get()->Object() == &Object())
    problems.push_back("connectedBody: is the joint's own body");
  if (useLimits_ && minAngle_ > maxAngle_)
    problems.push_back("minAngle: " + std::to_string(minAngle_) + " is above maxAngle " +
                       std::to_string(maxAngle_));
  return problems;
}

void HingeJoint::OnEnable() {
  if (!everBuilt_) {
    // From here on an empty connected body means "it is gone", not "the world".
    wantsConnectedBody_ = connectedBody_.Get() != nullptr;
    everBuilt_ = true;
  }
  physics_ = &PhysicsWorld::Of(GetWorld());
  // A joint enabled while suspended is queued by OnResume instead.
  if (!IsSuspended()) physics_->AddJoint(*this);
}

void HingeJoint::OnDisable() {
  if (physics_) physics_->RemoveJoint(*this);
}

void HingeJoint::OnSuspend() {
  if (physics_) physics_->ParkJoint(*this);
}

void HingeJoint::OnResume() {
  if (physics_) physics_->AddJoint(*this);
}

void HingeJoint::OnDestroy() {
  // Harmless after OnDisable: RemoveJoint does nothing for a joint that is neither built, waiting
  // nor pending.
  if (physics_) physics_->RemoveJoint(*this);
}

void HingeJoint::SetConnectedBody(RigidBody* body) {
  connectedBody_ = body;
  wantsConnectedBody_ = body != nullptr;
  everBuilt_ = true;
  // Live, suspended or not: a parked constraint goes too, or it would come back as it was.
  // A suspended joint is made again when it resumes.
  if (physics_ && IsLive()) {
    // Must come first: BuildJoint returns early while a constraint exists, and a parked one would
    // only be unparked.
    physics_->FreeJoint(*this);
    physics_->MarkJointPending(*this);
  }
}

void HingeJoint::SetAnchor(const Vec3& anchor) {
  anchor_ = anchor;
  // Without a constraint there is nothing to redo, since BuildJoint reads the anchor when it runs.
  if (physics_ && IsLive() && constraint_) {
    physics_->FreeJoint(*this);
    physics_->MarkJointPending(*this);
  }
}

void HingeJoint::SetAxis(const Vec3& axis) {
  axis_ = axis;
  if (physics_ && IsLive() && constraint_) {
    physics_->FreeJoint(*this);
    physics_->MarkJointPending(*this);
  }
}

void HingeJoint::SetLimits(float minDegrees, float maxDegrees) {
  useLimits_ = true;
  // Accepts the bounds in either order: (30, -10) is stored as -10 to 30, because low above high
  // would switch the limit off.
  minAngle_ = std::min(minDegrees, maxDegrees);
  maxAngle_ = std::max(minDegrees, maxDegrees);
  if (constraint_) constraint_->setLimit(glm::radians(minAngle_), glm::radians(maxAngle_));
}

void HingeJoint::ClearLimits() {
  useLimits_ = false;
  // Bullet reads low > high as "no limit".
  if (constraint_) constraint_->setLimit(1, -1);
}

float HingeJoint::Angle() const { return constraint_ ? glm::degrees(constraint_->getHingeAngle()) : 0.0f; }

}  // namespace ql
