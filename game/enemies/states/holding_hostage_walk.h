// HoldingHostageWalk (Walking of a bot holding a hostage): the hero came near, but a holder
// never moves; it keeps holding.
#pragma once

#include "game/enemies/i_bot_state.h"

namespace ql {

class HoldingHostageWalk : public IBotState {
 public:
  using IBotState::IBotState;
  void OnStateEnter() override;
};

}  // namespace ql
