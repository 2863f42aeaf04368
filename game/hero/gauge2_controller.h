// Gauge2Controller: an island gauge with a circular bar (0 to 100), labelled with the level
// number; on a group's last level every island shows as finished.
#pragma once

#include "engine/ui/progress_bar.h"
#include "game/hero/island_gauge.h"

namespace ql {

class Gauge2Controller : public IslandGauge {
 public:
  Ref<ProgressBar> progressBar;

  static void DeclareFields(FieldList<Gauge2Controller>& f) {
    f.Inherit<IslandGauge>().Add("progressBar", &Gauge2Controller::progressBar);
  }

 protected:
  void ShowLevel(int levelNumber) override;
  void ShowFill(float r) override;
};

}  // namespace ql
