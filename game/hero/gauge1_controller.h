// Gauge1Controller: the same gauge as GaugeController under the name authored data uses.
#pragma once

#include "game/hero/gauge_controller.h"

namespace ql {

class Gauge1Controller : public GaugeController {
 public:
  static void DeclareFields(FieldList<Gauge1Controller>& f) { f.Inherit<GaugeController>(); }
};

}  // namespace ql
