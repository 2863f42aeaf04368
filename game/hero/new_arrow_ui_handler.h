// NewArrowUIHandler: the popup that presents a new kind of arrow. Hidden at creation; a
// button bound to "TogglePopup" shows it when hidden and hides it when shown.
#pragma once

#include "engine/core/world.h"

namespace ql {

class NewArrowUIHandler : public Component {
 public:
  // Authored
  Ref<SceneObject> popup;

  void TogglePopup() {
    if (SceneObject* p = popup.Get()) p->SetActive(!p->ActiveSelf());
  }

  void Awake() override {
    if (SceneObject* p = popup.Get()) p->SetActive(false);
  }
  bool ReceiveCall(std::string_view operation,
                   const std::vector<std::string>& /*arguments*/) override {
    if (operation != "TogglePopup") return false;
    TogglePopup();
    return true;
  }

  static void DeclareFields(FieldList<NewArrowUIHandler>& f) {
    f.Add("popup", &NewArrowUIHandler::popup);
  }
};

}  // namespace ql
