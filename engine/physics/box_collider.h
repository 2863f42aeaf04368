// BoxCollider: an axis-aligned box in the object's frame, `size` its full extents.
#pragma once

#include "engine/physics/collider.h"

namespace ql {

class BoxCollider : public Collider {
 public:
  static void DeclareFields(FieldList<BoxCollider>& f);

  const Vec3& Size() const { return size_; }
  void SetSize(const Vec3& size);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool forBody) override;
  float Volume(const Vec3& scale) const override;

 private:
  Vec3 size_{1};
};

}  // namespace ql
