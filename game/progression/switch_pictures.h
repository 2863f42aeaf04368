// The two pictures of a settings switch: child 0 of the switch's object is shown exactly
// when the switch is on, child 1 exactly when it is off.
#pragma once

#include "engine/core/scene_object.h"

namespace ql {

inline void ShowSwitchPictures(SceneObject& switchObject, bool on) {
  const Transform& t = switchObject.GetTransform();
  if (t.ChildCount() > 0) t.Child(0)->Object().SetActive(on);
  if (t.ChildCount() > 1) t.Child(1)->Object().SetActive(!on);
}

}  // namespace ql
