// DelayManager and ExtendedAction: make delayers, each on a new scene object of the current
// world named "Delayer : Pending". A delayer is not started: the caller calls Begin().
//
//   DelayManager::CreateDelayer([this] { OpenDoor(); }, 0.3f)->Frequency(0.1f).Begin();
//   ExtendedAction::Delay(action, 2.0f)->Begin();
//
// Without a world there is nowhere to put a delayer: an error is logged and null returned.
#pragma once

#include <functional>

#include "game/tech/delay_action.h"

namespace ql::KestrelPackages::Tech {

class DelayManager {
 public:
  static DelayAction* CreateDelayer(std::function<void()> action, float delay);
  static Delay* CreateDelayer(float delay);
};

class ExtendedAction {
 public:
  // The same as DelayManager::CreateDelayer(action, delay).
  static DelayAction* Delay(std::function<void()> action, float delay);
};

}  // namespace ql::KestrelPackages::Tech
