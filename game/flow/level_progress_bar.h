// LevelProgressBar: the run's progress along the path on a bar widget (0 to 100). The hero
// writes numeratorTarget (0 to 1 of the path); the shown numerator follows it by at most
// 10 a frame, which is at once for the hero's values.
#pragma once

#include "engine/core/world.h"
#include "engine/ui/progress_bar.h"

namespace ql {

class LevelProgressBar : public Component {
 public:
  Ref<SceneObject> progressBarObj;
  float denominator = 1;
  float numerator = 0;
  float numeratorTarget = 0;

  static constexpr float kMaxStepPerFrame = 10;

  void SetDenominator(float value) { denominator = value; }
  void IncrementNumeratorBy(float value) { numeratorTarget = numerator + value; }
  void SetNumerator(float value) { numeratorTarget = value; }

  void Start() override;
  void Update() override;

  static void DeclareFields(FieldList<LevelProgressBar>& f) {
    f.Add("progressBarObj", &LevelProgressBar::progressBarObj)
        .Add("denominator", &LevelProgressBar::denominator)
        .Range(0.001, 1000000);
  }

 private:
  Ref<ProgressBar> bar_;
};

}  // namespace ql
