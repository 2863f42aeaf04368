// Sc_Toggle: a labelled on/off switch of the debug panel.
#pragma once

#include "engine/ui/ui_toggle.h"
#include "game/debug/labelled_content.h"

namespace ql {

class Sc_Toggle : public DescribedControl<UiToggle> {
 public:
  UiToggle* Toggle() const { return control.Get(); }

  static void DeclareFields(FieldList<Sc_Toggle>& f) { DeclareControlFields(f, "toggle"); }
};

}  // namespace ql
