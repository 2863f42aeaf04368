// Starts the run on the first finger down outside the interface ("OnGameStarted"), once per
// scene: the screen controller's first touch in its simplest form.
#pragma once

#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"

namespace ql {

class FirstTouchStart : public Component {
 public:
  void OnEnable() override {
    if (InputService* input = GetWorld().Service<InputService>()) {
      key_ = input->fingerDown.Add([this](const Finger& finger) { OnFingerDown(finger); });
    }
  }
  void OnDisable() override {
    if (InputService* input = GetWorld().Service<InputService>()) input->fingerDown.Remove(key_);
  }
  bool Started() const { return started_; }

 private:
  void OnFingerDown(const Finger& finger) {
    if (started_ || finger.overInterface) return;
    started_ = true;
    EventManager::TriggerEvent(Events::OnGameStarted);
  }
  CallbackKey key_;
  bool started_ = false;
};

}  // namespace ql
