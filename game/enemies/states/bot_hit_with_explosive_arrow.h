// BotHitWithExplosiveArrow (HitWithExplosiveArrow): always lethal for the bots that use it;
// slows time and throws the bot straight away from the hero.
#pragma once

#include "game/enemies/i_bot_state.h"

namespace ql {

class BotHitWithExplosiveArrow : public IBotState {
 public:
  using IBotState::IBotState;
  void OnStateEnter() override;
  void OnStateReEnter() override;

 private:
  void Kill();
};

}  // namespace ql
