// Sc_ColorPicker: a colour typed as an HTML colour text, with a preview swatch.
#pragma once

#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text_field.h"
#include "game/debug/labelled_content.h"

namespace ql {

class Sc_ColorPicker : public LabelledContent {
 public:
  Ref<UiTextField> inputField;
  Ref<UiImage> colorPreview;

  UiTextField* InputField() const { return inputField.Get(); }
  void SetColor(const Color& color) {
    if (UiImage* preview = colorPreview.Get()) preview->color = color;
  }

  static void DeclareFields(FieldList<Sc_ColorPicker>& f) {
    f.Add("inputField", &Sc_ColorPicker::inputField)
        .Add("colorPreview", &Sc_ColorPicker::colorPreview)
        .Add("labelText", &Sc_ColorPicker::labelText);
  }
};

}  // namespace ql
