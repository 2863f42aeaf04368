// UiToggle: an on/off switch. A click flips it; listeners get the new value. The check mark
// graphic is shown exactly while on. Setting without notifying changes the value and the
// check mark but calls no listener (for showing stored settings).
#pragma once

#include "engine/core/callback_list.h"
#include "engine/ui/ui_graphic.h"

namespace ql {

class UiToggle : public UiWidget {
 public:
  bool isOn = true;
  Ref<UiGraphic> checkmark;
  CallbackList<bool> onValueChanged;

  static void DeclareFields(FieldList<UiToggle>& f);

  bool IsOn() const { return isOn; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) { isOn = on; }

  void UiLayout(UiSystem&) override;
  void UiClick(UiSystem&, const UiPointerEvent&) override;
};

}  // namespace ql
