#include "engine/physics/box_collider.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/bullet_glue.h"

namespace ql {

void BoxCollider::DeclareFields(FieldList<BoxCollider>& f) {
  f.Inherit<Collider>().Add("size", &BoxCollider::size_).Range(0.001, 10000);
}

void BoxCollider::SetSize(const Vec3& size) {
  size_ = size;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const Vec3& scale, bool) {
  const Vec3 half = glm::abs(size_ * scale) * 0.5f;
  if (!(half.x > 0 && half.y > 0 && half.z > 0)) {
    Log::Error("BoxCollider on \"{}\": size ({}, {}, {}) must be above 0 on every axis", Object().Name(), size_.x,
               size_.y, size_.z);
    return nullptr;
  }
  auto shape = std::make_unique<btBoxShape>(bullet::ToBt(half));
  // The margin lies inside a box; keep it below a third of the thinnest side so thin panes
  // keep their shape.
  const float thinnest = std::min(half.x, std::min(half.y, half.z));
  shape->setMargin(std::min(0.04f, thinnest * 0.3f));
  return shape;
}

float BoxCollider::Volume(const Vec3& scale) const {
  const Vec3 s = glm::abs(size_ * scale);
  return s.x * s.y * s.z;
}

}  // namespace ql
