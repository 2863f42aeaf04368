/*
 * Keeps a vector in step with three text fields by listening to each one until the widget is
 * destroyed.
 */
#include "game/debug/sc_vector3_field.h"

#include "game/debug/debug_text.h"

namespace ql {

void Sc_Vector3Field::Awake() {
  // The base call takes the rectangle that Height reads; without it the list would count this
  // widget as 0 high.
  ScrollContent::Awake();
  UiTextField* fields[] = {inputFieldX.Get(), inputFieldY.Get(), inputFieldZ.Get()};
  for (int axis = 0; axis < 3; ++axis) {
    if (!fields[axis]) continue;
    listening_[axis] = fields[axis]->onValueChanged.Add([this, axis](const std::string& text) {
      if (const std::optional<float> v = ParseDecimal(text)) value_[axis] = *v;
    });
  }
}

void Sc_Vector3Field::OnDestroy() {
  UiTextField* fields[] = {inputFieldX.Get(), inputFieldY.Get(), inputFieldZ.Get()};
  for (int axis = 0; axis < 3; ++axis)
    if (fields[axis]) fields[axis]->onValueChanged.Remove(listening_[axis]);
}

}  // namespace ql
