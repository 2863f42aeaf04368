// EnableDisableBatch: shows or hides a list of objects in one call from data (a button that
// swaps two panels, an event binding that restarts a cheer). Calls from data ("enableBatch",
// "disableBatch") name the objects below this one, in order; a name that matches nothing is
// reported and skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace ql {

class EnableDisableBatch : public Component {
 public:
  static void enableBatch(const std::vector<Ref<SceneObject>>& objects) { SetAll(objects, true); }
  static void disableBatch(const std::vector<Ref<SceneObject>>& objects) { SetAll(objects, false); }

  bool ReceiveCall(std::string_view operation, const std::vector<std::string>& arguments) override;

  static void DeclareFields(FieldList<EnableDisableBatch>&) {}

 private:
  static void SetAll(const std::vector<Ref<SceneObject>>& objects, bool active) {
    for (const Ref<SceneObject>& object : objects)
      if (SceneObject* live = object.Get()) live->SetActive(active);
  }
};

}  // namespace ql
