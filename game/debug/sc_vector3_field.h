// Sc_Vector3Field: three decimal fields (x, y, z) edited as one vector. An edit that reads
// as a decimal number sets its component of Value; other texts leave Value alone.
#pragma once

#include "engine/ui/ui_text_field.h"
#include "game/debug/labelled_content.h"

namespace ql {

class Sc_Vector3Field : public LabelledContent {
 public:
  Ref<UiTextField> inputFieldX;
  Ref<UiTextField> inputFieldY;
  Ref<UiTextField> inputFieldZ;

  UiTextField* InputFieldX() const { return inputFieldX.Get(); }
  UiTextField* InputFieldY() const { return inputFieldY.Get(); }
  UiTextField* InputFieldZ() const { return inputFieldZ.Get(); }
  const Vec3& Value() const { return value_; }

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
