// SphereCollider: a sphere; a non-uniform scale uses its largest axis.
#pragma once

#include "engine/physics/collider.h"

namespace ql {

class SphereCollider : public Collider {
 public:
  static void DeclareFields(FieldList<SphereCollider>& f);

  float Radius() const { return radius_; }
  void SetRadius(float radius);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool forBody) override;
  float Volume(const Vec3& scale) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace ql
