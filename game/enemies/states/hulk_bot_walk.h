// HulkBotWalk (Walking of the gun bot): stands facing the hero and fires through its gun
// (the "Shoot" animation's event). The trigger is set straight on the controller, so the
// bot's last trigger is left as it was.
#pragma once

#include "game/enemies/i_bot_state.h"

namespace ql {

class HulkBotWalk : public IBotState {
 public:
  using IBotState::IBotState;
  void OnStateEnter() override;
  void OnUpdate(float deltaTime) override;

 private:
  float walkSpeed = 0;
};

}  // namespace ql
