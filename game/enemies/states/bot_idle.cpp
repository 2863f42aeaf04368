/*
 * Starts the idle animation and records Idle as the state to resume after a knock-back.
 */
#include "game/enemies/states/bot_idle.h"

#include "game/enemies/bot.h"

namespace ql {

void BotIdle::OnStateEnter() {
  bot.UpdateAnimationTrigger("Idle");
  bot.SetLastStateBeforeHit(BotState::Idle);
}

void BotIdle::OnStateReEnter() {
  IBotState::OnStateReEnter();
  bot.UpdateAnimationTrigger("Idle");
  bot.SetLastStateBeforeHit(BotState::Idle);
}

}  // namespace ql
