// Sc_Button: a debug button with its title and a line saying what it does.
#pragma once

#include "engine/ui/ui_button.h"
#include "game/debug/labelled_content.h"

namespace ql {

class Sc_Button : public DescribedControl<UiButton> {
 public:
  UiButton* Button() const { return control.Get(); }
  // The click listeners of the button (none when the template has no button).
  CallbackList<>* OnButtonClicked() const {
    UiButton* b = Button();
    return b ? &b->onClick : nullptr;
  }
  std::string ButtonTitle() const { return Label(); }
  void SetButtonTitle(std::string text) { SetLabel(std::move(text)); }

  static void DeclareFields(FieldList<Sc_Button>& f) {
    DeclareControlFields(f, "button", "buttonTitleText");
  }
};

}  // namespace ql
