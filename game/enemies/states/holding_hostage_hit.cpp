/*
 * Sorts each arrow into a jolt or a kill, on enter and re-enter alike. With no OnUpdate of its
 * own, a jolted holder stays in this state until something else changes it.
 */
#include "game/enemies/states/holding_hostage_hit.h"

#include "engine/physics/rigid_body.h"
#include "engine/puppet/puppet.h"
#include "game/enemies/bot.h"
#include "game/runtime/events.h"

namespace ql {

void HoldingHostageHit::OnStateEnter() {
  IBotState::OnStateEnter();
  HandleHit();
}

void HoldingHostageHit::OnStateReEnter() {
  IBotState::OnStateReEnter();
  HandleHit();
}

void HoldingHostageHit::HandleHit() {
  RigidBody* part = bot.GetLastHitPartRB();
  const HitConfig* config = part ? bot.GetHitConfigFor(part->Object().Name()) : nullptr;
  const bool head = Bot::IsHeadPart(part);
  const Vec3 n = HeroDirection();
  const bool headKills =
      head && bot.GetCurrentArrowHitInHeadCount() >= bot.GetMaxArrowHitInHeadCount();
  if (!headKills && bot.GetCurrentArrowHitCount() < bot.GetMaxArrowHitCount()) {
    if (Puppet* p = puppet.Get()) p->SetPinWeight(kJoltPinWeight);
    // Straight from the hero along z this adds (0, 40, 100), the same for a light or a heavy part,
    // as a velocity change ignores mass.
    if (part) part->AddForce((n + Vec3(0, kLift, 0)) * kJolt, ForceMode::VelocityChange);
    // Without a config the part is still jolted, but the re-pin speed stays as it was.
    if (config) bot.SetRePinSpeed(config->rePinSpeed);
    return;
  }
  bot.SetBumpDirection(0.5f * n);
  bot.ChangeState(BotState::KillWithFinalShot);
  EventManager::TriggerEvent(Events::OnBotHitWithFinalShot, head);
}

}  // namespace ql
