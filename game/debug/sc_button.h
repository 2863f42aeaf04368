// Sc_Button: a debug button with its title and a line saying what it does.
#pragma once

#include "engine/ui/ui_button.h"
#include "game/debug/i_description.h"
#include "game/debug/scroll_content.h"

namespace ql {

class Sc_Button : public ScrollContent, public IDescription {
 public:
  Ref<UiButton> button;
  Ref<TextLabel> buttonTitleText;
  Ref<TextLabel> descriptionText;

  // The click listeners of the button (none when the template has no button).
  CallbackList<>* OnButtonClicked() const {
    UiButton* b = button.Get();
    return b ? &b->onClick : nullptr;
  }
  std::string ButtonTitle() const { return TextOf(buttonTitleText); }
  void SetButtonTitle(std::string text) { SetTextOf(buttonTitleText, std::move(text)); }
  std::string Description() const override { return TextOf(descriptionText); }
  void SetDescription(std::string text) override { SetTextOf(descriptionText, std::move(text)); }

  static void DeclareFields(FieldList<Sc_Button>& f) {
    f.Add("button", &Sc_Button::button)
        .Add("buttonTitleText", &Sc_Button::buttonTitleText)
        .Add("descriptionText", &Sc_Button::descriptionText);
  }
};

}  // namespace ql
