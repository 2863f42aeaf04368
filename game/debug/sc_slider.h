// Sc_Slider: a labelled slider of the debug panel.
#pragma once

#include "engine/ui/ui_slider.h"
#include "game/debug/labelled_content.h"

namespace ql {

class Sc_Slider : public DescribedControl<UiSlider> {
 public:
  UiSlider* Slider() const { return control.Get(); }

  static void DeclareFields(FieldList<Sc_Slider>& f) { DeclareControlFields(f, "slider"); }
};

}  // namespace ql
