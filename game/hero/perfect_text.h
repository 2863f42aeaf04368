// PerfectText: moves its text to one of its authored spots, chosen at random, each time its
// object is switched on.
#pragma once

#include <vector>

#include "engine/core/world.h"
#include "game/hero/rotation_and_position.h"

namespace ql {

class PerfectText : public Component {
 public:
  std::vector<RotationAndPosition> rotationAndPosition;

  static void DeclareFields(FieldList<PerfectText>& f) {
    f.Add("rotationAndPosition", &PerfectText::rotationAndPosition);
  }

  void OnEnable() override;
};

}  // namespace ql
