/*
 * Listens to one bus event while enabled. OnEvent filters by payload text, then runs Apply at once
 * or through a timed call.
 */
#include "game/hero/show_on_event.h"

#include "engine/core/log.h"
#include "engine/tween/tween_system.h"

namespace ql {

void ShowOnEvent::OnEnable() {
  if (eventName.empty()) return;
  listening_ =
      EventManager::StartListening(eventName, [this](const EventPayload& data) { OnEvent(data); });
  listeningNow_ = true;
}

void ShowOnEvent::OnDisable() {
  // With an empty eventName nothing was registered, so there is no key to give back.
  if (!listeningNow_) return;
  EventManager::StopListening(eventName, listening_);
  listeningNow_ = false;
}

std::string ShowOnEvent::PayloadText(const EventPayload& data) {
  // The pointer form of any_cast gives null on a type mismatch and does not throw, so the types
  // can be tried in turn. The match is exact: a float falls through to the empty text.
  if (const bool* b = std::any_cast<bool>(&data)) return *b ? "true" : "false";
  if (const int* i = std::any_cast<int>(&data)) return std::to_string(*i);
  if (const std::string* s = std::any_cast<std::string>(&data)) return *s;
  if (const char* const* c = std::any_cast<const char*>(&data)) return *c ? *c : "";
  return {};
}

void ShowOnEvent::OnEvent(const EventPayload& data) {
  if (!payload.empty() && PayloadText(data) != payload) return;
  if (delay > 0) {
    CallAfter(delay, [this] { Apply(); });
    return;
  }
  Apply();
}

void ShowOnEvent::Apply() {
  TweenSystem* tweens = GetWorld().Service<TweenSystem>();
  // All hidden first, then all shown: a target under another one starts again with it.
  for (const Ref<SceneObject>& target : targets) {
    SceneObject* object = target.Get();
    if (!object) continue;
    if (tweens) tweens->KillTweensOf(*object);
    if (show) object->SetActive(false);
  }
  // When hiding, the loop above only kills tweens and this one switches the targets off.
  for (const Ref<SceneObject>& target : targets)
    if (SceneObject* object = target.Get()) object->SetActive(show);
  for (const UiCall& call : calls) {
    SceneObject* object = call.target.Get();
    // A lost target and a refused call are both reported, and the remaining calls still go out.
    if (!object || !object->SendCall(call.method, call.arguments))
      Log::Warning("ShowOnEvent on \"{}\": nothing takes the call {}", Object().Name(),
                   call.method);
  }
}

}  // namespace ql
