// ShowOnEvent: authored glue that shows (or hides) objects when a bus event is raised, for
// the feedback texts and gauges that no game code switches on. Showing restarts each target
// (hidden, its tweens killed, shown again), so the components on it run their on-enable work
// once more: a kill text picks a new text, a perfect text a new spot. Optional authored calls
// go out afterwards (a gauge's SetNumerator). With a payload set, only events whose payload
// reads as that text (a bool as "true" or "false", an integer, a text) count. With a delay
// the change comes that many seconds of game time after the event.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/ui_button.h"
#include "game/runtime/event_manager.h"

namespace ql {

class ShowOnEvent : public Component {
 public:
  std::string eventName;
  std::string payload;  // empty: any payload
  bool show = true;
  float delay = 0;
  std::vector<Ref<SceneObject>> targets;
  std::vector<UiCall> calls;

  void OnEnable() override;
  void OnDisable() override;
  void OnEvent(const EventPayload& data);
  // Shows or hides the targets and sends the calls, now.
  void Apply();

  // The payload as the text an authored filter compares with; empty when it has no such form.
  static std::string PayloadText(const EventPayload& data);

  static void DeclareFields(FieldList<ShowOnEvent>& f) {
    f.Add("eventName", &ShowOnEvent::eventName)
        .Add("payload", &ShowOnEvent::payload)
        .Add("show", &ShowOnEvent::show)
        .Add("delay", &ShowOnEvent::delay)
        .Add("targets", &ShowOnEvent::targets)
        .Add("calls", &ShowOnEvent::calls);
  }

 private:
  CallbackKey listening_;
  bool listeningNow_ = false;
};

}  // namespace ql
