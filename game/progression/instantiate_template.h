// InstantiateTemplate: makes a copy of a template at a pose, not parented, on a call from data.
#pragma once

#include "engine/core/world.h"

namespace ql {

class InstantiateTemplate : public Component {
 public:
  SceneObject& instantiate(const SceneObject& original, const Vec3& position,
                           const Quat& rotation) {
    return GetWorld().Instantiate(original, position, rotation);
  }

  static void DeclareFields(FieldList<InstantiateTemplate>&) {}
};

}  // namespace ql
