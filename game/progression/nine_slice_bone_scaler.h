// NineSliceBoneScaler: a corner or edge bone of a stretchable 3D piece. It cancels its
// holder's stretch so that the part it carries keeps its size (or, with best fit, grows
// with the holder's smaller sides).
#pragma once

#include <algorithm>
#include <array>

#include "engine/core/world.h"

namespace ql {

class NineSliceBoneScaler : public Component {
 public:
  void ScaleAccordingToHolderScale(const Vec3& holderScale, bool _RoundCornerBestFit) {
    float d = 1;
    if (_RoundCornerBestFit) {
      std::array<float, 3> sides{holderScale.x, holderScale.y, holderScale.z};
      std::sort(sides.begin(), sides.end());
      d = (sides[0] + sides[1]) / 2;
    }
    // A flat or inverted holder would divide by zero: the bone shrinks to almost nothing.
    auto inverse = [d](float side) { return side > 0 ? d / side : 0.01f; };
    GetTransform().SetLocalScale(
        {inverse(holderScale.x), inverse(holderScale.y), inverse(holderScale.z)});
  }

  static void DeclareFields(FieldList<NineSliceBoneScaler>&) {}
};

}  // namespace ql
