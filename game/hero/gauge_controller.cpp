#include "game/hero/gauge_controller.h"

#include <cmath>
#include <string>

#include "engine/ui/text_label.h"

namespace ql {

void GaugeController::ShowFill(float r) {
  // The small margin keeps fills such as 0.29 (28.9999... in float) at their own percent.
  const int percent = static_cast<int>(std::floor(r * 100 + 1e-3f));
  if (TextLabel* label = progressBarText.Get()) label->SetText(std::to_string(percent) + "%");
  if (UiScrollBar* bar = progressBar.Get()) bar->SetSize(r);
}

}  // namespace ql
