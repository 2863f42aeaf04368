/*
 * Turns a radius, a full height and an axis into a Bullet capsule and into the volume used for
 * mass sharing. The setters only store a value and call ShapeChanged; bad values are refused
 * later, in BuildShape. BuildShape and Volume both go through Dimensions, so shape and mass agree
 * under any scale.
 */
#include "engine/physics/capsule_collider.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/bullet_glue.h"

namespace ql {

namespace {
// Radius scale from the two axes across the capsule, length scale from its own axis.
void Dimensions(float radius, float height, CapsuleAxis axis, const Vec3& scale, float& r, float& cylinder) {
  const Vec3 s = glm::abs(scale);
  const int a = static_cast<int>(axis);
  // With radius 0.5, height 2, axis Y and scale (1, 3, 2), across is 2, r is 1 and the cylinder is
  // 2 * 3 - 2 = 4.
  const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
  r = radius * across;
  cylinder = std::max(0.0f, height * s[a] - 2 * r);
}
}  // namespace

void CapsuleCollider::DeclareFields(FieldList<CapsuleCollider>& f) {
  f.Inherit<Collider>()
      .Add("radius", &CapsuleCollider::radius_)
      .Range(0.001, 10000)
      .Add("height", &CapsuleCollider::height_)
      .Range(0, 10000)
      .Add("axis", &CapsuleCollider::axis_);
}

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetAxis(CapsuleAxis axis) {
  axis_ = axis;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const Vec3& scale, bool) {
  float r = 0, cylinder = 0;
  Dimensions(radius_, height_, axis_, scale, r, cylinder);
  // Written as a negation so that a NaN radius is refused too.
  if (!(r > 0) || height_ < 0) {
    Log::Error("CapsuleCollider on \"{}\": radius {} must be above 0 and height {} not below 0", Object().Name(),
               radius_, height_);
    return nullptr;
  }
  switch (axis_) {
    case CapsuleAxis::X: return std::make_unique<btCapsuleShapeX>(r, cylinder);
    case CapsuleAxis::Z: return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    default: return std::make_unique<btCapsuleShape>(r, cylinder);
  }
}

float CapsuleCollider::Volume(const Vec3& scale) const {
  float r = 0, cylinder = 0;
  Dimensions(radius_, height_, axis_, scale, r, cylinder);
  // The two caps make one ball: r 0.5 with cylinder 1 gives about 1.31.
  return 3.14159265f * r * r * (cylinder + 4.0f / 3.0f * r);
}

}  // namespace ql
