// DragConfig: the limits of a draggable object: position components that stay as grabbed,
// and clamps applied in order (frozen components are clamped too).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/world.h"

namespace ql {

class DragConfig : public Component {
 public:
  enum class Axis : std::int32_t { X = 0, Y = 1, Z = 2 };

  struct Constraint {
    Axis axis = Axis::X;
    float minValue = 0;
    float maxValue = 0;

    static void DeclareFields(FieldList<Constraint>& f) {
      f.Add("axis", &Constraint::axis)
          .Add("minValue", &Constraint::minValue)
          .Add("maxValue", &Constraint::maxValue);
    }
  };

  std::vector<Axis> axisesToFreeze;
  std::vector<Constraint> constraints;

  const std::vector<Axis>& GetAxisesToFreeze() const { return axisesToFreeze; }
  const std::vector<Constraint>& GetConstraints() const { return constraints; }

  static void DeclareFields(FieldList<DragConfig>& f) {
    f.Add("axisesToFreeze", &DragConfig::axisesToFreeze)
        .Add("constraints", &DragConfig::constraints);
  }
};

template <>
struct EnumNames<DragConfig::Axis> {
  static constexpr std::pair<DragConfig::Axis, const char*> kEntries[] = {
      {DragConfig::Axis::X, "X"}, {DragConfig::Axis::Y, "Y"}, {DragConfig::Axis::Z, "Z"}};
};

}  // namespace ql
