// Authored call bindings fed by the bus: each binding names an event, a target object, an
// operation and its arguments; raising the event sends the operation to the target's
// components (SceneObject::SendCall) in list order. A binding may also name the payload it
// answers (its text form, PayloadText: "true", "3", a text; empty answers any) and a delay
// in seconds of game time, counted from the raise, before its call goes out.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/runtime/event_manager.h"

namespace ql {

struct EventBinding {
  std::string mEventName;
  Ref<SceneObject> target;
  std::string method;
  std::vector<std::string> arguments;
  std::string payload;  // empty: any payload
  float delay = 0;
  static void DeclareFields(FieldList<EventBinding>& f) {
    f.Add("mEventName", &EventBinding::mEventName)
        .Add("target", &EventBinding::target)
        .Add("method", &EventBinding::method)
        .Add("arguments", &EventBinding::arguments)
        .Add("payload", &EventBinding::payload)
        .Add("delay", &EventBinding::delay)
        .Range(0, 3600);
  }
};

class EventDelegateManager : public Component {
 public:
  std::vector<EventBinding> events;

  // The registry of the loaded scenes; logs an error and returns null when there is none.
  static EventDelegateManager* Instance();
  void Init() {}
  // Runs the bindings of that name that answer the payload: at once, or after their delay
  // (a call this registry owns, so it is gone with the scene).
  void TriggerEvent(std::string_view eventName, const EventPayload& data = {});
  void OnEnable() override;

  std::map<std::string, std::vector<EventBinding>, std::less<>> eventDictionary;

  static void DeclareFields(FieldList<EventDelegateManager>& f) {
    f.Add("events", &EventDelegateManager::events);
  }

 private:
  static void Execute(const EventBinding& binding);

  static inline Ref<EventDelegateManager> eventManager;
  static inline bool missingReported = false;
};

}  // namespace ql
