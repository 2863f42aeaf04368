/*
 * Ties a scene object to a Bullet rigid body: the lifecycle callbacks enter it into the
 * PhysicsWorld and take it out, and the setters keep the authored fields and Bullet's state in
 * step. ApplyMassAndMode turns those fields into Bullet settings, and the mass, gravity, drag and
 * mode setters pass their changes through it. Velocity and force calls made before rb_ exists
 * change at most the stored velocities. Poses are read from Bullet while the body is in the world
 * and from the transform otherwise.
 */
#include "engine/physics/rigid_body.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/physics_world.h"

namespace ql {

using bullet::FromBt;
using bullet::ToBt;

// Constructor and destructor are defined here because the header only forward-declares the Bullet
// types held by unique_ptr, and deleting them needs the complete types.
RigidBody::RigidBody() = default;
RigidBody::~RigidBody() = default;

void RigidBody::DeclareFields(FieldList<RigidBody>& f) {
  f.Add("mass", &RigidBody::mass_)
      .Range(0.001, 1000000)
      .Add("drag", &RigidBody::drag_)
      .Range(0, 1000)
      .Add("angularDrag", &RigidBody::angularDrag_)
      .Range(0, 1000)
      .Add("useGravity", &RigidBody::useGravity_)
      .Add("kinematic", &RigidBody::kinematic_)
      .Add("fastMover", &RigidBody::fastMover_);
}

void RigidBody::OnEnable() {
  // The negated test also catches NaN, which mass_ <= 0 would let through.
  if (!(mass_ > 0)) {
    Log::Error("RigidBody on \"{}\": mass must be above 0 (found {}); using 1", Object().Name(), mass_);
    mass_ = 1;
  }
  physics_ = &PhysicsWorld::Of(GetWorld());
  // A body enabled while suspended only records its world here; OnResume adds it.
  if (!IsSuspended()) physics_->AddBody(*this);
}

void RigidBody::OnDisable() {
  if (physics_) physics_->RemoveBody(*this);
}

// Suspended, the body leaves the simulation with its velocities kept; it comes back where
// its transform then stands.
void RigidBody::OnSuspend() {
  if (physics_) physics_->RemoveBody(*this, true);
}

void RigidBody::OnResume() {
  // A listIndex_ of 0 or more means the body is already listed, so it is not added twice.
  if (physics_ && listIndex_ < 0) physics_->AddBody(*this);
}

void RigidBody::OnDestroy() {
  // The body must leave the world before its Bullet objects are freed, or the world would keep a
  // dangling pointer. rb_ goes before compound_ because a Bullet body points to its shape without
  // owning it.
  if (physics_ && listIndex_ >= 0) physics_->RemoveBody(*this);
  rb_.reset();
  compound_.reset();
}

void RigidBody::ApplyMassAndMode() {
  if (!rb_) return;
  int flags = rb_->getCollisionFlags();
  if (kinematic_) {
    rb_->setMassProps(0, btVector3(0, 0, 0));
    // setMassProps(0) marks the body static; a kinematic body must stay in the moving set
    // so that Bullet derives its velocity from its moves.
    flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    rb_->setCollisionFlags(flags);
    // Awake until it has stood still for a few steps (PhysicsWorld::SyncAll puts it to
    // sleep then, and wakes it when code moves it).
    rb_->forceActivationState(ACTIVE_TAG);
    stillSteps_ = 0;
    rb_->setFlags(rb_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb_->setGravity(btVector3(0, 0, 0));
  } else {
    flags &= ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb_->setCollisionFlags(flags);
    // inertia_ is per unit of mass, so a new mass needs no new shape: an inertia_ of 0.4 on an
    // axis with mass 5 gives 2.
    rb_->setMassProps(mass_, ToBt(inertia_ * mass_));
    // activate() cannot leave DISABLE_DEACTIVATION, and a body in that state would never fall
    // asleep; only the forced call clears it.
    if (rb_->getActivationState() == DISABLE_DEACTIVATION) rb_->forceActivationState(ACTIVE_TAG);
    const Vec3 gravity = useGravity_ && physics_ ? physics_->Gravity() : Vec3(0);
    if (useGravity_) {
      rb_->setFlags(rb_->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    } else {
      // Without this flag Bullet overwrites the body's own gravity with the world's when the body
      // is added or the world's gravity changes.
      rb_->setFlags(rb_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    }
    rb_->setGravity(ToBt(gravity));
    rb_->activate(true);
  }
  // Bullet scales velocity by (1 - damping)^dt, so this damping yields exp(-drag * dt). With drag
  // 2 the damping is about 0.865, and after 0.5 s 0.135^0.5 = 0.368 of the speed is left, which is
  // exp(-1). Negative drag counts as 0.
  rb_->setDamping(1 - std::exp(-std::max(0.0f, drag_)), 1 - std::exp(-std::max(0.0f, angularDrag_)));
  // setMassProps changes only the local inertia; the world-space tensor has to be recomputed from
  // it.
  rb_->updateInertiaTensor();
}

void RigidBody::SetMass(float mass) {
  // Unlike OnEnable, which falls back to 1, a bad value (NaN included) leaves the previous mass in
  // place.
  if (!(mass > 0)) {
    Log::Error("RigidBody on \"{}\": mass must be above 0 (got {})", Object().Name(), mass);
    return;
  }
  mass_ = mass;
  ApplyMassAndMode();
}

void RigidBody::SetUseGravity(bool useGravity) {
  if (useGravity_ == useGravity) return;
  useGravity_ = useGravity;
  ApplyMassAndMode();
}

void RigidBody::SetKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  if (!rb_) return;
  // The next kinematic step measures its velocity from here, not from an old pose.
  rb_->setInterpolationWorldTransform(rb_->getWorldTransform());
  ApplyMassAndMode();
  if (physics_ && inWorld_) physics_->RefreshBodyFilters(*this);
}

void RigidBody::SetDrag(float drag) {
  drag_ = drag;
  ApplyMassAndMode();
}

void RigidBody::SetAngularDrag(float drag) {
  angularDrag_ = drag;
  ApplyMassAndMode();
}

void RigidBody::SetFastMover(bool fastMover) { fastMover_ = fastMover; }

Vec3 RigidBody::Velocity() const { return rb_ ? FromBt(rb_->getLinearVelocity()) : velocity_; }

void RigidBody::SetVelocity(const Vec3& velocity) {
  // Stored even when it cannot be applied now. A kinematic body does not pass it to Bullet, so
  // Velocity() goes on returning Bullet's own value there.
  velocity_ = velocity;
  if (!rb_ || kinematic_) return;
  rb_->setLinearVelocity(ToBt(velocity));
  rb_->activate(true);
}

Vec3 RigidBody::AngularVelocity() const { return rb_ ? FromBt(rb_->getAngularVelocity()) : angularVelocity_; }

void RigidBody::SetAngularVelocity(const Vec3& velocity) {
  angularVelocity_ = velocity;
  if (!rb_ || kinematic_) return;
  rb_->setAngularVelocity(ToBt(velocity));
  rb_->activate(true);
}

Vec3 RigidBody::Position() const {
  if (!rb_ || !inWorld_) return Object().GetTransform().Position();
  // Bullet's transform sits at the centre of mass, which is object pose * mass offset, so the
  // inverse offset recovers the object. Unrotated, with an offset of (0, 1, 0), a body at (3, 5,
  // 0) gives an object at (3, 4, 0).
  const btTransform object = rb_->getWorldTransform() * bullet::Pose(massOffsetPosition_, massOffsetRotation_).inverse();
  return FromBt(object.getOrigin());
}

Quat RigidBody::Rotation() const {
  if (!rb_ || !inWorld_) return Object().GetTransform().Rotation();
  const btTransform object = rb_->getWorldTransform() * bullet::Pose(massOffsetPosition_, massOffsetRotation_).inverse();
  return FromBt(object.getRotation());
}

void RigidBody::SetPosition(const Vec3& position) {
  Transform& t = GetTransform();
  // The transform is written first because Teleport is handed no pose of its own.
  t.SetPosition(position);
  if (physics_ && inWorld_) physics_->Teleport(*this);
}

void RigidBody::SetRotation(const Quat& rotation) {
  Transform& t = GetTransform();
  t.SetRotation(rotation);
  if (physics_ && inWorld_) physics_->Teleport(*this);
}

void RigidBody::AddForce(const Vec3& force, ForceMode mode) {
  if (kinematic_) return;
  if (!rb_) {
    // Not simulated yet: the changes that act at once are kept; continuous ones need a step.
    if (mode == ForceMode::Impulse) velocity_ += force / mass_;
    if (mode == ForceMode::VelocityChange) velocity_ += force;
    return;
  }
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: rb_->applyCentralForce(f); break;
    // Bullet divides a force by the mass, so multiplying first cancels that: acceleration 2 at
    // mass 4 becomes force 8, and 8 / 4 is 2 again.
    case ForceMode::Acceleration: rb_->applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: rb_->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: rb_->setLinearVelocity(rb_->getLinearVelocity() + f); break;
  }
  rb_->activate(true);
}

void RigidBody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
  if (kinematic_) return;
  if (!rb_) {
    // With no Bullet body there is no centre of mass to measure the arm from, so the point is
    // dropped and no spin is added.
    AddForce(force, mode);
    return;
  }
  // Bullet expects the point relative to the centre of mass, in world axes; a zero arm gives no
  // torque.
  const btVector3 arm = ToBt(worldPoint) - rb_->getCenterOfMassPosition();
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: rb_->applyForce(f, arm); break;
    case ForceMode::Acceleration: rb_->applyForce(f * mass_, arm); break;
    case ForceMode::Impulse: rb_->applyImpulse(f, arm); break;
    // Goes through an impulse, not setLinearVelocity, so that the arm also produces spin; the
    // centre of mass still changes speed by exactly the given vector.
    case ForceMode::VelocityChange: rb_->applyImpulse(f * mass_, arm); break;
  }
  rb_->activate(true);
}

bool RigidBody::IsSleeping() const { return rb_ && inWorld_ && rb_->getActivationState() == ISLAND_SLEEPING; }

void RigidBody::WakeUp() {
  if (rb_) rb_->activate(true);
}

void RigidBody::Sleep() {
  if (!rb_ || !inWorld_ || kinematic_) return;
  velocity_ = angularVelocity_ = Vec3(0);
  // Activation state and velocity are separate in Bullet: without clearing both velocities, the
  // body would carry on with its old motion once woken.
  rb_->setLinearVelocity(btVector3(0, 0, 0));
  rb_->setAngularVelocity(btVector3(0, 0, 0));
  rb_->forceActivationState(ISLAND_SLEEPING);
  heldAsleep_ = true;
  if (physics_) physics_->sleptSinceStep_ = true;
}

}  // namespace ql
