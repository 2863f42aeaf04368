// Sc_Vector3Field: three decimal fields (x, y, z) edited as one vector. An edit that reads
// as a decimal number sets its component of Value; other texts leave Value alone.
#pragma once

#include "engine/ui/ui_text_field.h"
#include "game/debug/scroll_content.h"

namespace ql {

class Sc_Vector3Field : public ScrollContent {
 public:
  Ref<UiTextField> inputFieldX;
  Ref<UiTextField> inputFieldY;
  Ref<UiTextField> inputFieldZ;
  Ref<TextLabel> labelText;

  UiTextField* InputFieldX() const { return inputFieldX.Get(); }
  UiTextField* InputFieldY() const { return inputFieldY.Get(); }
  UiTextField* InputFieldZ() const { return inputFieldZ.Get(); }
  const Vec3& Value() const { return value_; }
  std::string Label() const { return TextOf(labelText); }
  void SetLabel(std::string text) { SetTextOf(labelText, std::move(text)); }

  void Awake() override;
  void OnDestroy() override;

  static void DeclareFields(FieldList<Sc_Vector3Field>& f) {
    f.Add("inputFieldX", &Sc_Vector3Field::inputFieldX)
        .Add("inputFieldY", &Sc_Vector3Field::inputFieldY)
        .Add("inputFieldZ", &Sc_Vector3Field::inputFieldZ)
        .Add("labelText", &Sc_Vector3Field::labelText);
  }

 private:
  Vec3 value_{0};
  CallbackKey listening_[3];
};

}  // namespace ql
