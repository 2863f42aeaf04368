// NinjaBotShieldDestroyed (a ninja's PropDestroyed): the shield broke off. The loss throws
// the ninja back by the spine and it backs away fast; from now on it walks without its
// shield ("WalkWithoutProps") and takes arrows like any bot.
#pragma once

#include "game/enemies/hit_config.h"
#include "game/enemies/i_bot_state.h"

namespace ql {

class NinjaBotShieldDestroyed : public IBotState {
 public:
  using IBotState::IBotState;
  void OnStateEnter() override;
  void OnUpdate(float deltaTime) override;

  float TimeToMoveToNextState() const { return timeToMoveToNextState; }

 private:
  HitConfig hitConfigForRB;
  float walkSpeed = 0;
  float timeToMoveToNextState = 5;
};

}  // namespace ql
