/*
 * A raised event travels through two registries here. EventManager::TriggerEvent traces it, calls
 * the listeners that code added to the current scene's bus, then passes it to
 * EventDelegateManager, which runs the bindings authored as data. Both Instance methods search the
 * current world, cache what they find in a static Ref and search again once that Ref yields null.
 * Bindings must have been copied into the registry's dictionary by OnEnable before a raise can
 * reach them. The payload helpers turn a std::any into text, one for traces, the other for binding
 * filters.
 */
#include "game/runtime/event_manager.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "game/runtime/event_delegate_manager.h"

namespace ql {

// std::any_cast matches the exact stored type, so each supported type needs its own test; a const
// char* or a Component* matches none and ends as a type name.
std::string DescribePayload(const EventPayload& data) {
  if (!data.has_value()) return "";
  if (const bool* b = std::any_cast<bool>(&data)) return *b ? "true" : "false";
  if (const Vec3* v = std::any_cast<Vec3>(&data))
    return fmt::format("({}, {}, {})", v->x, v->y, v->z);
  // A payload can hold a null object pointer and still have a value, hence the check before
  // Name().
  if (SceneObject* const* o = std::any_cast<SceneObject*>(&data)) return *o ? (*o)->Name() : "null";
  if (const int* i = std::any_cast<int>(&data)) return std::to_string(*i);
  if (const float* f = std::any_cast<float>(&data)) return fmt::format("{}", *f);
  if (const std::string* s = std::any_cast<std::string>(&data)) return *s;
  return data.type().name();
}

// A float, a Vec3 or an object pointer gives empty text, so a binding with a payload filter does
// not answer it.
std::string PayloadText(const EventPayload& data) {
  if (const bool* b = std::any_cast<bool>(&data)) return *b ? "true" : "false";
  if (const int* i = std::any_cast<int>(&data)) return std::to_string(*i);
  if (const std::string* s = std::any_cast<std::string>(&data)) return *s;
  // A string literal stored in std::any decays to const char*; a null one must not reach the
  // std::string constructor.
  if (const char* const* c = std::any_cast<const char*>(&data)) return *c ? *c : "";
  return {};
}

void payload_detail::WarnUnknownPayload(const EventPayload& data, std::string_view eventName) {
  Log::Warning("The payload of \"{}\" is {}, which its listener does not understand", eventName,
               data.has_value() ? std::string("of type ") + data.type().name() : "empty");
}

EventManager* EventManager::Instance() {
  if (EventManager* cached = eventManager.Get()) return cached;
  World* world = World::Current();
  EventManager* found = world ? world->FindFirst<EventManager>() : nullptr;
  // Storing null as well is harmless: the next call finds no cached bus and searches again.
  eventManager = found;
  if (found) found->Init();
  return found;
}

// Adds an empty event for a new name. Map nodes do not move, so the returned reference survives
// later insertions.
HalvikEvent& EventManager::EventNamed(std::string_view name) {
  auto it = eventDictionary.find(name);
  if (it == eventDictionary.end())
    it = eventDictionary.emplace(std::string(name), HalvikEvent{}).first;
  return it->second;
}

CallbackKey EventManager::StartListening(std::string_view eventName,
                                         std::function<void(const EventPayload&)> listener) {
  EventManager* bus = Instance();
  // Without a bus the listener is dropped and the caller gets a default key.
  return bus ? bus->EventNamed(eventName).Add(std::move(listener)) : CallbackKey{};
}

void EventManager::StopListening(std::string_view eventName, const CallbackKey& key) {
  // Reads the cache rather than Instance(), so removing a listener does not search for a bus or
  // initialize one.
  EventManager* bus = eventManager.Get();
  if (!bus) return;
  auto it = bus->eventDictionary.find(eventName);
  if (it != bus->eventDictionary.end()) it->second.Remove(key);
}

void EventManager::TriggerEvent(std::string_view eventName, const EventPayload& data) {
  // Recorded before any listener runs, so events raised by listeners follow their cause in the
  // trace.
  if (Trace::Enabled())
    Trace::Record("bus", {{"event", eventName}, {"payload", DescribePayload(data)}});
  if (EventManager* bus = Instance()) {
    // Uses find, so raising a name without listeners adds no entry.
    auto it = bus->eventDictionary.find(eventName);
    if (it != bus->eventDictionary.end()) {
      // Invoke works on a snapshot, so a listener may stop listening or destroy the bus's scene.
      HalvikEvent event = it->second;
      event.Invoke(data);
    }
  }
  // Stands outside the bus check: bindings run even in a scene without a bus.
  if (EventDelegateManager* registry = EventDelegateManager::Instance())
    registry->TriggerEvent(eventName, data);
}

bool EventEmitter::ReceiveCall(std::string_view operation,
                               const std::vector<std::string>& arguments) {
  if (operation != "SendEvent") return false;
  if (arguments.empty()) {
    Log::Warning("SendEvent on \"{}\" needs an event name", Object().Name());
    // True means the operation was recognised, even though nothing could be raised.
    return true;
  }
  SendEvent(arguments[0]);
  return true;
}

EventDelegateManager* EventDelegateManager::Instance() {
  if (EventDelegateManager* cached = eventManager.Get()) return cached;
  World* world = World::Current();
  EventDelegateManager* found = world ? world->FindFirst<EventDelegateManager>() : nullptr;
  if (!found) {
    // Once per absence: every raise would otherwise repeat it.
    if (!missingReported)
      Log::Error(
          "One active EventDelegateManager must be present on a scene object to forward bus "
          "events");
    missingReported = true;
    return nullptr;
  }
  // Re-arms the error, so a later absence is reported once more.
  missingReported = false;
  eventManager = found;
  found->Init();
  return found;
}

void EventDelegateManager::TriggerEvent(std::string_view eventName, const EventPayload& data) {
  auto it = eventDictionary.find(eventName);
  if (it == eventDictionary.end()) return;
  const std::vector<EventBinding> bindings = it->second;  // a binding may change the registry
  std::string text;
  bool textRead = false;
  for (const EventBinding& binding : bindings) {
    if (!binding.payload.empty()) {
      // The text is built at most once per raise, and not at all without a filter. With an int
      // payload of 3, filters "3" and empty run, while "4" is skipped.
      if (!textRead) text = PayloadText(data);
      textRead = true;
      if (text != binding.payload) continue;
    }
    if (binding.delay > 0) {
      // The binding is captured by value because the local copy of the list is gone when the delay
      // ends.
      CallAfter(binding.delay, [binding] { Execute(binding); });
    } else {
      Execute(binding);
    }
  }
}

void EventDelegateManager::Execute(const EventBinding& binding) {
  // Resolved when the call goes out, not at the raise, so a delayed binding can find its target
  // missing.
  SceneObject* target = binding.target.Get();
  if (!target) {
    Log::Warning("Event binding for \"{}\" has no target", binding.mEventName);
    return;
  }
  if (!target->SendCall(binding.method, binding.arguments)) {
    Log::Warning("No component of \"{}\" knows the operation \"{}\"", target->Name(),
                 binding.method);
  }
}

void EventDelegateManager::OnEnable() {
  // The bindings go to the registry Instance() finds, which need not be this component; push_back
  // keeps their list order within a name.
  EventDelegateManager* registry = Instance();
  if (!registry) return;
  for (const EventBinding& binding : events)
    registry->eventDictionary[binding.mEventName].push_back(binding);
}

}  // namespace ql
