// UiButton: calls its click listeners when pressed and released over it while
// interactable. Tints its target graphic (the graphic on its object unless set) while
// pressed or not interactable.
#pragma once

#include "engine/core/callback_list.h"
#include "engine/ui/ui_graphic.h"

namespace ql {

class UiButton : public UiWidget {
 public:
  Ref<UiGraphic> targetGraphic;
  Color pressedTint{0.78f, 0.78f, 0.78f, 1};
  Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};
  CallbackList<> onClick;

  static void DeclareFields(FieldList<UiButton>& f);

  void UiLayout(UiSystem&) override;
  void UiClick(UiSystem&, const UiPointerEvent&) override;
};

}  // namespace ql
