/*
 * Builds a Bullet sphere from the authored radius times the largest absolute scale axis, and works
 * out its volume from that same radius.
 */
#include "engine/physics/sphere_collider.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/bullet_glue.h"

namespace ql {

namespace {
float MaxAxis(const Vec3& v) { return std::max(std::abs(v.x), std::max(std::abs(v.y), std::abs(v.z))); }
}  // namespace

void SphereCollider::DeclareFields(FieldList<SphereCollider>& f) {
  f.Inherit<Collider>().Add("radius", &SphereCollider::radius_).Range(0.001, 10000);
}

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const Vec3& scale, bool) {
  const float r = radius_ * MaxAxis(scale);
  // The negated test also refuses NaN; a scale of zero on all axes ends here too.
  if (!(r > 0)) {
    Log::Error("SphereCollider on \"{}\": radius {} must be above 0", Object().Name(), radius_);
    return nullptr;
  }
  return std::make_unique<btSphereShape>(r);
}

float SphereCollider::Volume(const Vec3& scale) const {
  const float r = radius_ * MaxAxis(scale);
  // Radius 0.5 at scale (1, -2, 1) gives r = 1 and a volume of 4.18879.
  return 4.18879f * r * r * r;
}

}  // namespace ql
