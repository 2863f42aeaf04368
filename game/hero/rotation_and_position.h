// RotationAndPosition: one authored spot of a cheering text, in its parent's space.
#pragma once

#include "engine/core/fields.h"
#include "engine/core/math.h"

namespace ql {

struct RotationAndPosition {
  Vec3 rotation{0, 0, 0};  // Euler angles in degrees
  Vec3 position{0, 0, 0};

  static void DeclareFields(FieldList<RotationAndPosition>& f) {
    f.Add("rotation", &RotationAndPosition::rotation)
        .Add("position", &RotationAndPosition::position);
  }
};

}  // namespace ql
