// Authored call bindings fed by the bus: each binding names an event, a target object, an
// operation and its arguments; raising the event sends the operation to the target's
// components (SceneObject::SendCall) in list order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace ql {

struct EventBinding {
  std::string mEventName;
  Ref<SceneObject> target;
  std::string method;
  std::vector<std::string> arguments;
  static void DeclareFields(FieldList<EventBinding>& f) {
    f.Add("mEventName", &EventBinding::mEventName)
        .Add("target", &EventBinding::target)
        .Add("method", &EventBinding::method)
        .Add("arguments", &EventBinding::arguments);
  }
};

class EventDelegateManager : public Component {
 public:
  std::vector<EventBinding> events;

  // The registry of the loaded scenes; logs an error and returns null when there is none.
  static EventDelegateManager* Instance();
  void Init() {}
  void TriggerEvent(std::string_view eventName);
  void OnEnable() override;

  std::map<std::string, std::vector<EventBinding>, std::less<>> eventDictionary;

  static void DeclareFields(FieldList<EventDelegateManager>& f) {
    f.Add("events", &EventDelegateManager::events);
  }

 private:
  static inline Ref<EventDelegateManager> eventManager;
  static inline bool missingReported = false;
};

}  // namespace ql
