// HoldingHostageHit (Hit of a bot holding a hostage): a non-lethal arrow jolts the hit part
// and the holder stays where it is, recorded as Hit (and targetable) until its next change;
// a lethal one kills it. No animation change and no timeout.
#pragma once

#include "game/enemies/i_bot_state.h"

namespace ql {

class HoldingHostageHit : public IBotState {
 public:
  // Velocity change of a jolted part: (n + (0, kLift, 0)) * kJolt, n pointing from the hero.
  static constexpr float kJolt = 100;
  static constexpr float kLift = 0.4f;
  static constexpr float kJoltPinWeight = 0.5f;

  using IBotState::IBotState;
  void OnStateEnter() override;
  void OnStateReEnter() override;

 private:
  void HandleHit();
};

}  // namespace ql
