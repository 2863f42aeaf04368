/*
 * Keeps a collider registered with its world's PhysicsWorld while it is enabled and not suspended,
 * and withdraws it otherwise. Setters store the new value, then ShapeChanged marks a running
 * collider pending.
 */
#include "engine/physics/collider.h"

#include "engine/core/scene_object.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/physics_world.h"

namespace ql {

Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::DeclareFields(FieldList<Collider>& f) {
  f.Add("trigger", &Collider::trigger_).Add("centre", &Collider::centre_).Range(-10000, 10000);
}

void Collider::OnEnable() {
  // Set even while suspended, because OnResume adds the collider only through this pointer.
  physics_ = &PhysicsWorld::Of(GetWorld());
  if (!IsSuspended()) physics_->AddCollider(*this);
}

void Collider::OnDisable() {
  if (physics_) physics_->RemoveCollider(*this);
}

void Collider::OnSuspend() {
  if (physics_) physics_->RemoveCollider(*this);
}

void Collider::OnResume() {
  if (physics_) physics_->AddCollider(*this);
}

void Collider::OnDestroy() {
  if (physics_ && (placement_ != Placement::None || pendingSlot_ >= 0))
    physics_->RemoveCollider(*this);
  // Bullet's collision objects point at their shape without owning it, so the shape goes last.
  object_.reset();
  shape_.reset();
}

void Collider::SetTrigger(bool trigger) {
  if (trigger_ == trigger) return;
  trigger_ = trigger;
  ShapeChanged();
}

void Collider::SetCentre(const Vec3& centre) {
  centre_ = centre;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  if (physics_ && IsRunning()) physics_->MarkPending(*this);
}

}  // namespace ql
