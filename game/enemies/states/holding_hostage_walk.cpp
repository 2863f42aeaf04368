/*
 * Entry does no more than raise the "HoldHostage" animation trigger on the bot.
 */
#include "game/enemies/states/holding_hostage_walk.h"

#include "game/enemies/bot.h"

namespace ql {

void HoldingHostageWalk::OnStateEnter() {
  bot.UpdateAnimationTrigger("HoldHostage");
}

}  // namespace ql
