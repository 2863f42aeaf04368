// UiPointerEvents: pointer notifications for any interface object (a label that opens its
// links, a picture that reacts to a press). Presses on the object or its children without
// a widget of their own come here.
#pragma once

#include "engine/core/callback_list.h"
#include "engine/ui/ui_component.h"

namespace ql {

class UiPointerEvents : public UiComponent {
 public:
  CallbackList<const UiPointerEvent&> onDown;
  CallbackList<const UiPointerEvent&> onUp;
  CallbackList<const UiPointerEvent&> onClick;

  bool UiTakesPress() const override { return true; }
  void UiPointerDown(UiSystem&, const UiPointerEvent& e) override { onDown.Invoke(e); }
  void UiPointerUp(UiSystem&, const UiPointerEvent& e) override { onUp.Invoke(e); }
  void UiClick(UiSystem&, const UiPointerEvent& e) override { onClick.Invoke(e); }
};

}  // namespace ql
