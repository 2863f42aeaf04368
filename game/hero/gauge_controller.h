// GaugeController: an island gauge whose fill shows on a scroll bar's size, labelled with
// the whole percent ("45%").
#pragma once

#include "engine/ui/ui_scroll_bar.h"
#include "game/hero/island_gauge.h"

namespace ql {

class GaugeController : public IslandGauge {
 public:
  Ref<UiScrollBar> progressBar;

  static void DeclareFields(FieldList<GaugeController>& f) {
    f.Inherit<IslandGauge>().Add("progressBar", &GaugeController::progressBar);
  }

 protected:
  void ShowFill(float r) override;
};

}  // namespace ql
