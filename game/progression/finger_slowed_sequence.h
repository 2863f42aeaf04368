// FingerSlowedSequence: the shared part of the looping decorations that calm down while the
// player touches the screen (RotateSequence, ScaleTween): their sequence plays at a fifth of
// its speed from a finger down to the finger up, so they never distract from aiming.
#pragma once

#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/tween/tween_system.h"

namespace ql {

class FingerSlowedSequence {
 public:
  static constexpr float kSlowedTimeScale = 0.2f;

  Sequence sequence;

  void Listen(World& world) {
    if (InputService* input = world.Service<InputService>()) {
      down_ =
          input->fingerDown.Add([this](const Finger&) { sequence.SetTimeScale(kSlowedTimeScale); });
      up_ = input->fingerUp.Add([this](const Finger&) { sequence.SetTimeScale(1); });
    }
  }
  void StopListening(World& world) {
    if (InputService* input = world.Service<InputService>()) {
      input->fingerDown.Remove(down_);
      input->fingerUp.Remove(up_);
    }
  }

 private:
  CallbackKey down_, up_;
};

}  // namespace ql
