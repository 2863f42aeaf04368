// NinjaBotRebalancingAfterProp (a ninja's RebalancingAfterPropDestroyed): a short recovery
// after the shield's loss, timed from the spine's hit config, then back to what the ninja
// did before (its walk now without the shield).
#pragma once

#include "game/enemies/i_bot_state.h"

namespace ql {

class NinjaBotRebalancingAfterProp : public IBotState {
 public:
  using IBotState::IBotState;
  void OnStateEnter() override;
  void OnUpdate(float deltaTime) override;

  float TimeToMoveToNextState() const { return timeToMoveToNextState; }

 private:
  float timeToMoveToNextState = 5;
};

}  // namespace ql
