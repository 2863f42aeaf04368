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
// The payload as the text an authored filter compares with (a bool as "true" or "false", an
// integer, a text); empty when it has no such form.
std::string PayloadText(const EventPayload& data);

// The scene object a payload refers to, whichever pointer its raiser used: a scene object,
// a component base pointer, or a pointer (const or not) to one of the component types Cs.
// Any other payload is answered with null and a warning naming the event, so that a raiser
// and a listener that disagree are found at once rather than ignored.
template <class... Cs>
SceneObject* PayloadObject(const EventPayload& data, std::string_view eventName);

namespace payload_detail {
template <class T>
bool Take(const EventPayload& data, const SceneObject*& out) {
  if (auto* p = std::any_cast<T*>(&data)) {
    out = *p ? &(*p)->Object() : nullptr;
    return true;
  }
  if (auto* p = std::any_cast<const T*>(&data)) {
    out = *p ? &(*p)->Object() : nullptr;
    return true;
  }
  return false;
}
void WarnUnknownPayload(const EventPayload& data, std::string_view eventName);
}  // namespace payload_detail

template <class... Cs>
SceneObject* PayloadObject(const EventPayload& data, std::string_view eventName) {
  const SceneObject* object = nullptr;
  if (auto* p = std::any_cast<SceneObject*>(&data)) {
    object = *p;
  } else if (auto* c = std::any_cast<const SceneObject*>(&data)) {
    object = *c;
  } else if (!(payload_detail::Take<Component>(data, object) ||
               (payload_detail::Take<Cs>(data, object) || ...))) {
    payload_detail::WarnUnknownPayload(data, eventName);
    return nullptr;
  }
  return const_cast<SceneObject*>(object);
}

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
