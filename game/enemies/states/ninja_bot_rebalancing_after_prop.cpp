/*
 * Enters through IBotState directly, bypassing BotRebalance's own entry, then reads the recovery
 * time.
 */
#include "game/enemies/states/ninja_bot_rebalancing_after_prop.h"

namespace ql {

void NinjaBotRebalancingAfterProp::OnStateEnter() {
  IBotState::OnStateEnter();
  ReadRecoveryTime();
}

}  // namespace ql
