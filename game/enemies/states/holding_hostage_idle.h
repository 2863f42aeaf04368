// HoldingHostageIdle (Idle of a bot holding a hostage): holds the hostage where it stands.
#pragma once

#include "game/enemies/i_bot_state.h"

namespace ql {

class HoldingHostageIdle : public IBotState {
 public:
  using IBotState::IBotState;
  void OnStateEnter() override;
  void OnStateReEnter() override;
};

}  // namespace ql
