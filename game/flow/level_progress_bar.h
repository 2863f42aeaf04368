// The level's progress bar: the hero sets how far along the path he is; the bar eases its
// shown value toward that.
#pragma once

#include "engine/core/world.h"

namespace ql {

class LevelProgressBar : public Component {
 public:
  float denominator = 1;
  float numeratorTarget = 0;
  float numerator = 0;
  float followSpeed = 4;

  float Fraction() const { return denominator > 0 ? numerator / denominator : 0; }
  void Update() override {
    const float k = std::min(1.0f, followSpeed * GetWorld().Time().DeltaTime());
    numerator += (numeratorTarget - numerator) * k;
  }
  static void DeclareFields(FieldList<LevelProgressBar>& f) {
    f.Add("denominator", &LevelProgressBar::denominator)
        .Add("followSpeed", &LevelProgressBar::followSpeed);
  }
};

}  // namespace ql
