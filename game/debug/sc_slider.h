// Sc_Slider: a labelled slider of the debug panel.
#pragma once

#include "engine/ui/ui_slider.h"
#include "game/debug/i_description.h"
#include "game/debug/scroll_content.h"

namespace ql {

class Sc_Slider : public ScrollContent, public IDescription {
 public:
  Ref<UiSlider> slider;
  Ref<TextLabel> labelText;
  Ref<TextLabel> descriptionText;

  UiSlider* Slider() const { return slider.Get(); }
  std::string Label() const { return TextOf(labelText); }
  void SetLabel(std::string text) { SetTextOf(labelText, std::move(text)); }
  std::string Description() const override { return TextOf(descriptionText); }
  void SetDescription(std::string text) override { SetTextOf(descriptionText, std::move(text)); }

  static void DeclareFields(FieldList<Sc_Slider>& f) {
    f.Add("slider", &Sc_Slider::slider)
        .Add("labelText", &Sc_Slider::labelText)
        .Add("descriptionText", &Sc_Slider::descriptionText);
  }
};

}  // namespace ql
