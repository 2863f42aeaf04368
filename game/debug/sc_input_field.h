// Sc_InputField: a labelled one-line text field of the debug panel.
#pragma once

#include "engine/ui/ui_text_field.h"
#include "game/debug/labelled_content.h"

namespace ql {

class Sc_InputField : public DescribedControl<UiTextField> {
 public:
  UiTextField* InputField() const { return control.Get(); }

  static void DeclareFields(FieldList<Sc_InputField>& f) { DeclareControlFields(f, "inputField"); }
};

}  // namespace ql
