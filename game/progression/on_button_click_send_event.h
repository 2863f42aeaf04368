// OnButtonClickSendEvent: a button whose click raises a bus event named in data (with an
// optional text payload), for screens that announce rather than call.
#pragma once

#include <string>

#include "engine/core/world.h"
#include "engine/ui/ui_button.h"
#include "game/runtime/event_manager.h"

namespace ql {

class OnButtonClickSendEvent : public Component {
 public:
  std::string eventName;
  std::string value;  // the payload; empty sends none
  Ref<UiButton> button;
  bool playHaptic = false;  // kept for the data; the click's haptic belongs to the button

  void Start() override {
    button = Get<UiButton>();
    if (UiButton* b = button.Get()) b->onClick.Add(this, &OnButtonClickSendEvent::OnButtonClick);
  }
  void OnDestroy() override {
    if (UiButton* b = button.Get()) b->onClick.Remove(this, &OnButtonClickSendEvent::OnButtonClick);
  }
  void OnButtonClick() {
    if (eventName.empty()) return;
    EventManager::TriggerEvent(eventName, value.empty() ? EventPayload{} : EventPayload{value});
  }

  static void DeclareFields(FieldList<OnButtonClickSendEvent>& f) {
    f.Add("eventName", &OnButtonClickSendEvent::eventName)
        .Add("value", &OnButtonClickSendEvent::value)
        .Add("playHaptic", &OnButtonClickSendEvent::playHaptic);
  }
};

}  // namespace ql
