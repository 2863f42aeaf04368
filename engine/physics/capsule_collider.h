// CapsuleCollider: a capsule along one local axis; `height` is the full length, caps
// included (a height below twice the radius gives a sphere). Ragdoll limbs use these.
#pragma once

#include "engine/physics/collider.h"

namespace ql {

enum class CapsuleAxis { X, Y, Z };

template <>
struct EnumNames<CapsuleAxis> {
  static constexpr std::pair<CapsuleAxis, const char*> kEntries[] = {
      {CapsuleAxis::X, "X"}, {CapsuleAxis::Y, "Y"}, {CapsuleAxis::Z, "Z"}};
};

class CapsuleCollider : public Collider {
 public:
  static void DeclareFields(FieldList<CapsuleCollider>& f);

  float Radius() const { return radius_; }
  void SetRadius(float radius);
  float Height() const { return height_; }
  void SetHeight(float height);
  CapsuleAxis Axis() const { return axis_; }
  void SetAxis(CapsuleAxis axis);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool forBody) override;
  float Volume(const Vec3& scale) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  CapsuleAxis axis_ = CapsuleAxis::Y;
};

}  // namespace ql
