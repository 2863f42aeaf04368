// NinjaBotRebalancingAfterProp (a ninja's RebalancingAfterPropDestroyed): a short recovery
// after the shield's loss, timed from the spine's hit config, then back to what the ninja
// did before (its walk now without the shield). Unlike the common recovery it keeps the
// animation it has.
#pragma once

#include "game/enemies/states/bot_rebalance.h"

namespace ql {

class NinjaBotRebalancingAfterProp : public BotRebalance {
 public:
  using BotRebalance::BotRebalance;
  void OnStateEnter() override;
};

}  // namespace ql
