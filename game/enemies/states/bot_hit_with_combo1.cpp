/*
 * Knocks the bot back for each volley arrow that does not kill, and for a lethal one stores the
 * bump direction and raises a flag. OnUpdate turns that flag into the state change, so HandleHit
 * itself never leaves this state. Speed and timeout are set before the lethal check and serve the
 * back-off either way.
 */
#include "game/enemies/states/bot_hit_with_combo1.h"

#include "engine/physics/rigid_body.h"
#include "engine/puppet/puppet.h"
#include "game/enemies/bot.h"
#include "game/runtime/events.h"

namespace ql {

namespace {
constexpr float kFallbackForce = 100000;
}

void BotHitWithCombo1::OnStateEnter() {
  IBotState::OnStateEnter();
  HandleHit();
}

void BotHitWithCombo1::OnStateReEnter() {
  IBotState::OnStateReEnter();
  HandleHit();
}

void BotHitWithCombo1::HandleHit() {
  RigidBody* part = bot.GetLastHitPartRB();
  const HitConfig* config = part ? bot.GetHitConfigFor(part->Object().Name()) : nullptr;
  if (config) timeToMoveToNextState = config->rebalancingTime * 0.5f;
  walkSpeed = -(bot.GetWalkSpeed() * impactModifier);
  bot.UpdateAnimationTrigger("WalkBack");
  const bool head = bot.IsHeadPart(part);
  const Vec3 n = HeroDirection();
  if (!IsLethal(head)) {
    // With no part there is nothing to push, but the speed and animation set above still make the
    // bot back away.
    if (!part) return;
    if (!config) {
      part->AddForce(n * kFallbackForce, ForceMode::Force);
      return;
    }
    if (Puppet* p = puppet.Get()) p->SetPinWeight(config->pinWeight);
    const float f = config->forceFactor;
    // The horizontal components take a third of the force: n.x 0.6 with forceFactor 900 gives 180.
    part->AddForce(Vec3(n.x * f / 3, (n.y + config->yForceFactor / 3) * f / 3, n.z * f / 3),
                   ForceMode::Force);
    bot.SetRePinSpeed(config->rePinSpeed);
    return;
  }
  bot.SetBumpDirection(0.5f * n);
  EventManager::TriggerEvent(Events::OnBotHitWithFinalShot, head);
  // The final-shot event has already gone out here, ahead of the state change it announces.
  shouldSendKillSignal = true;
}

void BotHitWithCombo1::OnUpdate(float deltaTime) {
  if (shouldSendKillSignal) bot.ChangeState(BotState::KillWithFinalShot);
  // Once the kill has taken over, the back-off may finish this frame but must not time
  // out into rebalancing: that would stand a dying bot up again.
  if (KnockBackMotion(deltaTime, walkSpeed, timeToMoveToNextState) &&
      bot.CurrentBotState() == this) {
    bot.ChangeState(BotState::Rebalancing);
  }
}

}  // namespace ql
