// Sc_ColorPicker: a colour typed as an HTML colour text, with a preview swatch.
#pragma once

#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text_field.h"
#include "game/debug/scroll_content.h"

namespace ql {

class Sc_ColorPicker : public ScrollContent {
 public:
  Ref<UiTextField> inputField;
  Ref<UiImage> colorPreview;
  Ref<TextLabel> labelText;

  UiTextField* InputField() const { return inputField.Get(); }
  std::string Label() const { return TextOf(labelText); }
  void SetLabel(std::string text) { SetTextOf(labelText, std::move(text)); }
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
