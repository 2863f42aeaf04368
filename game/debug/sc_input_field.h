// Sc_InputField: a labelled one-line text field of the debug panel.
#pragma once

#include "engine/ui/ui_text_field.h"
#include "game/debug/i_description.h"
#include "game/debug/scroll_content.h"

namespace ql {

class Sc_InputField : public ScrollContent, public IDescription {
 public:
  Ref<UiTextField> inputField;
  Ref<TextLabel> labelText;
  Ref<TextLabel> descriptionText;

  UiTextField* InputField() const { return inputField.Get(); }
  std::string Label() const { return TextOf(labelText); }
  void SetLabel(std::string text) { SetTextOf(labelText, std::move(text)); }
  std::string Description() const override { return TextOf(descriptionText); }
  void SetDescription(std::string text) override { SetTextOf(descriptionText, std::move(text)); }

  static void DeclareFields(FieldList<Sc_InputField>& f) {
    f.Add("inputField", &Sc_InputField::inputField)
        .Add("labelText", &Sc_InputField::labelText)
        .Add("descriptionText", &Sc_InputField::descriptionText);
  }
};

}  // namespace ql
