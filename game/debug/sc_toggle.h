// Sc_Toggle: a labelled on/off switch of the debug panel.
#pragma once

#include "engine/ui/ui_toggle.h"
#include "game/debug/i_description.h"
#include "game/debug/scroll_content.h"

namespace ql {

class Sc_Toggle : public ScrollContent, public IDescription {
 public:
  Ref<UiToggle> toggle;
  Ref<TextLabel> labelText;
  Ref<TextLabel> descriptionText;

  UiToggle* Toggle() const { return toggle.Get(); }
  std::string Label() const { return TextOf(labelText); }
  void SetLabel(std::string text) { SetTextOf(labelText, std::move(text)); }
  std::string Description() const override { return TextOf(descriptionText); }
  void SetDescription(std::string text) override { SetTextOf(descriptionText, std::move(text)); }

  static void DeclareFields(FieldList<Sc_Toggle>& f) {
    f.Add("toggle", &Sc_Toggle::toggle)
        .Add("labelText", &Sc_Toggle::labelText)
        .Add("descriptionText", &Sc_Toggle::descriptionText);
  }
};

}  // namespace ql
