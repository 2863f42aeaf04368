// RotateTransform: rolls its object about the forward axis while enabled (a loading spinner,
// a saw blade). Only the roll is kept: tilts about the other axes are dropped.
#pragma once

#include "engine/core/world.h"

namespace ql {

class RotateTransform : public Component {
 public:
  float m_RotationSpeed = 10;  // degrees per second

  bool IsRotation() const { return isRotation_; }
  void SetIsRotation(bool rotating) { isRotation_ = rotating; }

  void OnEnable() override { isRotation_ = true; }
  void OnDisable() override { isRotation_ = false; }
  void Update() override {
    if (!isRotation_) return;
    Transform& t = GetTransform();
    float z = t.EulerAngles().z;
    if (z < -360) {
      z = 0;
    } else {
      z -= m_RotationSpeed * GetWorld().Time().DeltaTime();
    }
    t.SetEulerAngles({0, 0, z});
  }

  static void DeclareFields(FieldList<RotateTransform>& f) {
    f.Add("m_RotationSpeed", &RotateTransform::m_RotationSpeed).Range(-100000, 100000);
  }

 private:
  bool isRotation_ = false;
};

}  // namespace ql
