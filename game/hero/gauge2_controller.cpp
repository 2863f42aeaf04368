/*
 * Writes the level number to the label and the fill, scaled by 100, to the bar, skipping whichever
 * is missing.
 */
#include "game/hero/gauge2_controller.h"

#include <string>

#include "engine/ui/text_label.h"

namespace ql {

void Gauge2Controller::ShowLevel(int levelNumber) {
  if (TextLabel* label = progressBarText.Get()) label->SetText(std::to_string(levelNumber));
}

void Gauge2Controller::ShowFill(float r) {
  if (ProgressBar* bar = progressBar.Get()) bar->SetValue(r * 100);
}

}  // namespace ql
