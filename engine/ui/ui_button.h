// UiButton: calls its click listeners when pressed and released over it while
// interactable, then sends its authored calls (an operation with text arguments, sent to a
// target object's components, SceneObject::SendCall) in list order. Tints its target
// graphic (the graphic on its object unless set) while pressed or not interactable.
#pragma once

#include <string>
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/ui/ui_graphic.h"

namespace ql {

// A click binding authored in data: {"target": "#panel", "method": "Show", "arguments": []}.
struct UiCall {
  Ref<SceneObject> target;
  std::string method;
  std::vector<std::string> arguments;

  static void DeclareFields(FieldList<UiCall>& f) {
    f.Add("target", &UiCall::target)
        .Add("method", &UiCall::method)
        .Add("arguments", &UiCall::arguments);
  }
};

class UiButton : public UiWidget {
 public:
  Ref<UiGraphic> targetGraphic;
  Color pressedTint{0.78f, 0.78f, 0.78f, 1};
  Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};
  std::vector<UiCall> calls;
  CallbackList<> onClick;

  // What a click does: the listeners, then the authored calls (an unknown operation or a
  // missing target is logged and skipped).
  void Press();

  static void DeclareFields(FieldList<UiButton>& f);

  void UiLayout(UiSystem&) override;
  void UiClick(UiSystem&, const UiPointerEvent&) override;
};

}  // namespace ql
