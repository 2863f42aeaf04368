// BotIdle (Idle and ForcedIdle): stands. The bot itself turns Idle (never ForcedIdle) into
// Walking when the hero comes near.
#pragma once

#include "game/enemies/i_bot_state.h"

namespace ql {

class BotIdle : public IBotState {
 public:
  using IBotState::IBotState;
  void OnStateEnter() override;
  void OnStateReEnter() override;
};

}  // namespace ql
