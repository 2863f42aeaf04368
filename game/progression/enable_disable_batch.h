// EnableDisableBatch: shows or hides a list of objects in one call from data (a button that
// swaps two panels).
#pragma once

#include <vector>

#include "engine/core/world.h"

namespace ql {

class EnableDisableBatch : public Component {
 public:
  static void enableBatch(const std::vector<Ref<SceneObject>>& objects) { SetAll(objects, true); }
  static void disableBatch(const std::vector<Ref<SceneObject>>& objects) { SetAll(objects, false); }

  static void DeclareFields(FieldList<EnableDisableBatch>&) {}

 private:
  static void SetAll(const std::vector<Ref<SceneObject>>& objects, bool active) {
    for (const Ref<SceneObject>& object : objects)
      if (SceneObject* live = object.Get()) live->SetActive(active);
  }
};

}  // namespace ql
