/*
 * Keeps the panel's visibility and isSettingsOpen in step: the button's call and a tap outside the
 * interface both end in OnClick, which flips the two together.
 */
#include "game/progression/settings_handler.h"

namespace ql {

void SettingsHandler::Awake() {
  childList.clear();
  const Transform& t = GetTransform();
  // Without a child the list stays empty, and OnClick then flips only the flag.
  if (t.ChildCount() == 0) return;
  SceneObject& panel = t.Child(0)->Object();
  childList.emplace_back(&panel);
  panel.SetActive(false);
}

void SettingsHandler::OnEnable() {
  if (InputService* input = GetWorld().Service<InputService>())
    fingerDown_ = input->fingerDown.Add([this](const Finger& finger) { OnFingerDown(finger); });
}

void SettingsHandler::OnDisable() {
  if (InputService* input = GetWorld().Service<InputService>())
    input->fingerDown.Remove(fingerDown_);
}

bool SettingsHandler::ReceiveCall(std::string_view operation, const std::vector<std::string>&) {
  if (operation != "OnClick") return false;
  OnClick();
  return true;
}

void SettingsHandler::OnClick() {
  // The flag changes after the loop, so each entry receives the same new state.
  for (const Ref<SceneObject>& child : childList) {
    if (SceneObject* o = child.Get()) o->SetActive(!isSettingsOpen);
  }
  isSettingsOpen = !isSettingsOpen;
}

void SettingsHandler::OnFingerDown(const Finger& finger) {
  if (!finger.overInterface && isSettingsOpen) OnClick();
}

}  // namespace ql
