/*
 * Holds the idle animation for a moment, then returns to the state recorded before the hit.
 */
#include "game/enemies/states/bot_rebalance.h"

#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"
#include "game/enemies/bot.h"

namespace ql {

void BotRebalance::OnStateEnter() {
  IBotState::OnStateEnter();
  bot.UpdateAnimationTrigger("Idle");
  const RigidBody* part = bot.GetLastHitPartRB();
  const std::string name = part ? part->Object().Name() : std::string();
  if (const HitConfig* r = bot.GetHitConfigFor(name)) {
    // Tops up the half already spent in the knock-back to 1/1.9 of the rebalancing time: 1.9 s
    // gives 1 - 0.95 = 0.05 s.
    timeToMoveToNextState = r->rebalancingTime / 1.9f - r->rebalancingTime * 0.5f;
  } else {
    Log::Warning("hitConfigForRB not found for {}, Should Ideally not happen!", name);
  }
}

void BotRebalance::OnUpdate(float /*deltaTime*/) {
  if (TimeInState() > timeToMoveToNextState) bot.ChangeState(bot.LastStateBeforeHit());
}

}  // namespace ql
