/*
 * Weighs each arrow against the bot's hit limits, then either knocks the bot back or requests the
 * kill. Enter and re-enter both run HandleHit, which sets the speed and timeout that OnUpdate
 * passes to KnockBackMotion.
 */
#include "game/enemies/states/bot_hit.h"

#include "engine/physics/rigid_body.h"
#include "engine/puppet/puppet.h"
#include "game/enemies/bot.h"
#include "game/runtime/events.h"

namespace ql {

namespace {
// Knock-back of a part without a hit config.
constexpr float kFallbackForce = 100000;
}  // namespace

BotHit::BotHit(Bot& owner) : IBotState(owner), impactModifier(owner.GetImpactSpeedModifier()) {}

void BotHit::OnStateEnter() {
  IBotState::OnStateEnter();
  bot.UpdateAnimationTrigger("WalkBack");
  HandleHit();
}

void BotHit::OnStateReEnter() {
  IBotState::OnStateReEnter();
  bot.UpdateAnimationTrigger("WalkBack");
  HandleHit();
}

// Reaching a limit is enough. With a head limit of 1 and a total limit of 3, a first arrow kills
// on the head but not elsewhere.
bool BotHit::IsLethal(bool head) const {
  const bool headKills =
      head && bot.GetCurrentArrowHitInHeadCount() >= bot.GetMaxArrowHitInHeadCount();
  return headKills || bot.GetCurrentArrowHitCount() >= bot.GetMaxArrowHitCount();
}

void BotHit::HandleHit() {
  RigidBody* part = bot.GetLastHitPartRB();
  const HitConfig* config = part ? bot.GetHitConfigFor(part->Object().Name()) : nullptr;
  // A part without a config keeps the timeout of the previous hit, at first 5 s.
  if (config) timeToMoveToNextState = config->rebalancingTime * 0.5f;
  // Negative, so that KnockBackMotion moves the bot backwards: walk speed 4 and modifier 0.5 give
  // -2.
  walkSpeed = -(bot.GetWalkSpeed() * impactModifier);
  const bool head = bot.IsHeadPart(part);
  const Vec3 n = HeroDirection();
  if (!IsLethal(head)) {
    if (part) ApplyKnockBack(*part, config, n);
    return;
  }
  bot.SetBumpDirection(0.5f * n);
  bot.ChangeState(BotState::KillWithFinalShot);
  EventManager::TriggerEvent(Events::OnBotHitWithFinalShot, head);
}

// With n (0, 0, 1), yForceFactor 0.5 and forceFactor 1000 the force is (0, 500, 1000). Without a
// config the pin weight and re-pin speed stay untouched.
void BotHit::ApplyKnockBack(RigidBody& part, const HitConfig* config, const Vec3& n) {
  if (!config) {
    part.AddForce(n * kFallbackForce, ForceMode::Force);
    return;
  }
  if (Puppet* p = puppet.Get()) p->SetPinWeight(config->pinWeight);
  part.AddForce((n + Vec3(0, config->yForceFactor, 0)) * config->forceFactor, ForceMode::Force);
  bot.SetRePinSpeed(config->rePinSpeed);
}

void BotHit::OnUpdate(float deltaTime) {
  if (KnockBackMotion(deltaTime, walkSpeed, timeToMoveToNextState)) {
    bot.ChangeState(BotState::Rebalancing);
  }
}

}  // namespace ql
