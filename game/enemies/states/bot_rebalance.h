// BotRebalance (Rebalancing): a short recovery after a knock-back, then back to the state the
// bot was in before the hit (Idle or Walking).
#pragma once

#include "game/enemies/i_bot_state.h"

namespace ql {

class BotRebalance : public IBotState {
 public:
  using IBotState::IBotState;
  void OnStateEnter() override;
  void OnUpdate(float deltaTime) override;

  float TimeToMoveToNextState() const { return timeToMoveToNextState; }

 private:
  float timeToMoveToNextState = 0.3f;
};

}  // namespace ql
