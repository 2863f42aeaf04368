// IslandGauge: the shared part of the island gauges, which show where the current level sits
// in its group of five. On the first frame the current level's picture moves to its slot in
// the row, the islands of finished levels get their mark (child 1), every island is labelled
// with its slot's level number (child 2), and the first island is outlined on a group's first
// level. Every frame the shown fill follows its target by at most 10; the kinds differ in
// how they show it.
#pragma once

#include <vector>

#include "engine/core/world.h"

namespace ql {

class TextLabel;

class IslandGauge : public Component {
 public:
  std::vector<Ref<SceneObject>> islands;
  Ref<SceneObject> currentLevel;
  Ref<TextLabel> progressBarText;
  Ref<SceneObject> island1Stroke;
  Ref<SceneObject> currentLevelStroke;
  int currentLevelNumber = 1;
  float numerator = 0;
  float denominator = 1;
  float numeratorTarget = 0;

  static constexpr int kLevelsPerGroup = 5;
  static constexpr float kMaxStepPerFrame = 10;

  void SetDenominator(float d) { denominator = d; }
  void SetNumerator(float v) { numeratorTarget = v; }
  void IncrementNumeratorBy(float v) { numeratorTarget = numerator + v; }

  static void DeclareFields(FieldList<IslandGauge>& f) {
    f.Add("islands", &IslandGauge::islands)
        .Add("currentLevel", &IslandGauge::currentLevel)
        .Add("progressBarText", &IslandGauge::progressBarText)
        .Add("denominator", &IslandGauge::denominator)
        .Range(0.001, 1000000);
  }

  void Awake() override;
  void Start() override;
  void Update() override;
  // The setters as authored calls with one number: "SetDenominator", "SetNumerator",
  // "IncrementNumeratorBy". A text that is not a finite number is refused with a warning.
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>& arguments) override;

 protected:
  virtual void ShowLevel(int /*levelNumber*/) {}
  // r: the fill, 0 to 1.
  virtual void ShowFill(float r) = 0;
};

}  // namespace ql
