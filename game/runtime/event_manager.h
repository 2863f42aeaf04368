// The game's event bus: string-keyed events with one untyped payload (std::any: empty, a
// SceneObject*, a Component* (always the base pointer, so any listener can cast), a bool, a
// Vec3 or a record). Each game scene carries
// its own bus; listeners registered on one scene's bus are gone with that scene. Raising an
// event is synchronous; listeners run in the order added, and a raise reaches exactly the
// listeners present when it started. Every raise goes to the trace.
#pragma once

#include <any>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/callback_list.h"
#include "engine/core/world.h"

namespace ql {

using EventPayload = std::any;
using HalvikEvent = CallbackList<const EventPayload&>;

// A short text form of a payload, for traces and logs.
std::string DescribePayload(const EventPayload& data);

class EventManager : public Component {
 public:
  // The bus of the current scene, or null when the loaded scenes hold none.
  static EventManager* Instance();

  template <class T>
  static void StartListening(std::string_view eventName, T* listener,
                             void (T::*method)(const EventPayload&)) {
    if (EventManager* bus = Instance()) bus->EventNamed(eventName).Add(listener, method);
  }
  template <class T>
  static void StopListening(std::string_view eventName, T* listener,
                            void (T::*method)(const EventPayload&)) {
    // While a scene is torn down the bus may already be gone: nothing to undo then.
    EventManager* bus = eventManager.Get();
    if (!bus) return;
    auto it = bus->eventDictionary.find(std::string(eventName));
    if (it != bus->eventDictionary.end()) it->second.Remove(listener, method);
  }
  // Listeners that are not bound methods; the key removes them.
  static CallbackKey StartListening(std::string_view eventName,
                                    std::function<void(const EventPayload&)> listener);
  static void StopListening(std::string_view eventName, const CallbackKey& key);

  static void TriggerEvent(std::string_view eventName, const EventPayload& data = {});

  void Init() {}
  std::map<std::string, HalvikEvent, std::less<>> eventDictionary;

 private:
  HalvikEvent& EventNamed(std::string_view name);
  static inline Ref<EventManager> eventManager;
};

// Raises an event by name with an empty payload; for data-bound callbacks (buttons,
// animation events) through the operation "SendEvent".
class EventEmitter : public Component {
 public:
  void SendEvent(const std::string& eventName) { EventManager::TriggerEvent(eventName); }
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>& arguments) override;
};

}  // namespace ql
