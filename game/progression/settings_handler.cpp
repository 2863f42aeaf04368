#include "game/progression/settings_handler.h"

namespace ql {

void SettingsHandler::Awake() {
  childList.clear();
  const Transform& t = GetTransform();
  if (t.ChildCount() == 0) return;
  SceneObject& panel = t.Child(0)->Object();
  childList.emplace_back(&panel);
  panel.SetActive(false);
}

void SettingsHandler::OnEnable() {
  if (InputService* input = GetWorld().Service<InputService>())
    fingerDown_ = input->fingerDown.Add([this](const Finger& finger) { OnFingerDown(finger); });
  subscribedButton_ = m_SettingsButton;
  if (UiButton* button = subscribedButton_.Get())
    button->onClick.Add(this, &SettingsHandler::OnClick);
}

void SettingsHandler::OnDisable() {
  if (InputService* input = GetWorld().Service<InputService>())
    input->fingerDown.Remove(fingerDown_);
  if (UiButton* button = subscribedButton_.Get())
    button->onClick.Remove(this, &SettingsHandler::OnClick);
  subscribedButton_ = nullptr;
}

void SettingsHandler::OnClick() {
  for (const Ref<SceneObject>& child : childList) {
    if (SceneObject* o = child.Get()) o->SetActive(!isSettingsOpen);
  }
  isSettingsOpen = !isSettingsOpen;
}

void SettingsHandler::OnFingerDown(const Finger& finger) {
  if (!finger.overInterface && isSettingsOpen) OnClick();
}

}  // namespace ql
