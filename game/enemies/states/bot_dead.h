// BotDead (Dead): animation off, ragdoll limp and dead, the dead look in the kill slots, and
// OnBotDead 0.2 s later. The bot stays in the scene as a ragdoll.
#pragma once

#include <set>

#include "game/enemies/i_bot_state.h"

namespace ql {

class BotDead : public IBotState {
 public:
  using IBotState::IBotState;
  void OnStateEnter() override;

 protected:
  std::set<int> materialIndexesOnDead;
};

}  // namespace ql
