/*
 * Plays the hostage-holding pose but records plain Idle as the state to resume, and repeats both
 * on re-entry.
 */
#include "game/enemies/states/holding_hostage_idle.h"

#include "game/enemies/bot.h"

namespace ql {

void HoldingHostageIdle::OnStateEnter() {
  bot.UpdateAnimationTrigger("HoldHostage");
  bot.SetLastStateBeforeHit(BotState::Idle);
}

void HoldingHostageIdle::OnStateReEnter() {
  IBotState::OnStateReEnter();
  OnStateEnter();
}

}  // namespace ql
