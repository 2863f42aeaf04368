/*
 * Moves the shown numerator towards its target each frame and writes it as a percentage, 0.25 over
 * 1 giving 25; a zero denominator leaves the bar unchanged.
 */
#include "game/flow/level_progress_bar.h"

#include <algorithm>

namespace ql {

void LevelProgressBar::Start() {
  if (SceneObject* o = progressBarObj.Get()) bar_ = o->Get<ProgressBar>();
  if (ProgressBar* bar = bar_.Get()) bar->SetValue(0);
}

void LevelProgressBar::Update() {
  numerator += std::clamp(numeratorTarget - numerator, -kMaxStepPerFrame, kMaxStepPerFrame);
  ProgressBar* bar = bar_.Get();
  if (bar && denominator != 0) bar->SetValue(numerator / denominator * 100);
}

}  // namespace ql
