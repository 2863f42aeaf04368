/*
 * Counts explosive arrows over entries and re-entries and lets the total choose the reaction: the
 * first starts a back-off, the second and later ones flag a kill. React requests no state change
 * itself; OnUpdate does that on its next run. Nothing here resets the count or the kill flag.
 */
#include "game/enemies/states/giant_bot_hit_with_explosive_arrow.h"

#include "engine/physics/rigid_body.h"
#include "engine/puppet/puppet.h"
#include "game/enemies/bot.h"
#include "game/hero/time_manager.h"

namespace ql {

namespace {
// The first blast: how limp the giant goes, how hard its hip is thrown (a velocity change)
// and how fast it stands up again.
constexpr float kFirstHitPinWeight = 0.2f;
constexpr float kFirstHitThrow = 100;
constexpr float kFirstHitRePinSpeed = 0.4f;
constexpr int kLethalExplosiveHits = 2;
}  // namespace

GiantBotHitWithExplosiveArrow::GiantBotHitWithExplosiveArrow(Bot& owner)
    : IBotState(owner), impactModifier(owner.GetImpactSpeedModifier()) {}

void GiantBotHitWithExplosiveArrow::OnStateEnter() {
  ++numberOfExplosiveHits;
  IBotState::OnStateEnter();
  React();
}

void GiantBotHitWithExplosiveArrow::OnStateReEnter() {
  ++numberOfExplosiveHits;
  IBotState::OnStateReEnter();
  React();
}

void GiantBotHitWithExplosiveArrow::React() {
  if (numberOfExplosiveHits < kLethalExplosiveHits) {
    FirstHitReaction();
  } else {
    Kill();
  }
}

void GiantBotHitWithExplosiveArrow::FirstHitReaction() {
  const RigidBody* part = bot.GetLastHitPartRB();
  const HitConfig* config = part ? bot.GetHitConfigFor(part->Object().Name()) : nullptr;
  // Negative, so the motion runs backward: a walk speed of 2 with a modifier of 1.5 gives -3.
  walkSpeed = -(bot.GetWalkSpeed() * impactModifier);
  bot.UpdateAnimationTrigger("WalkBack");
  // Half the part's rebalancing time, so 1.2 gives 0.6. Without a hit part or a config the field
  // keeps the value it had, initially 5.
  if (config) timeToMoveToNextState = config->rebalancingTime * 0.5f;
  if (Puppet* p = puppet.Get()) p->SetPinWeight(kFirstHitPinWeight);
  if (SceneObject* hip = bot.GetHip()) {
    if (RigidBody* body = hip->Get<RigidBody>())
      body->AddForce(HeroDirection() * kFirstHitThrow, ForceMode::VelocityChange);
  }
  bot.SetRePinSpeed(kFirstHitRePinSpeed);
  bot.SetMaterialOnSlots(bot.GetMaterialsToChangeOnExplosiveHit(), bot.GetHitWithExplosionMaterial());
}

void GiantBotHitWithExplosiveArrow::Kill() {
  if (TimeManager* slowMotion = TimeManager::Instance()) {
    slowMotion->SlowTimeFor(TimeManagerUsecase::KillShot);
  }
  // Must be set before OnUpdate requests the kill: BotKill reads the bump direction for its final
  // throw.
  bot.SetBumpDirection(HeroDirection());
  shouldKill = true;
}

void GiantBotHitWithExplosiveArrow::OnUpdate(float deltaTime) {
  if (shouldKill) {
    bot.ChangeState(BotState::KillWithFinalShot);
    // This frame's back-off still runs, but the kill is not taken back by a timeout.
    KnockBackMotion(deltaTime, walkSpeed, timeToMoveToNextState);
    return;
  }
  if (KnockBackMotion(deltaTime, walkSpeed, timeToMoveToNextState)) {
    bot.ChangeState(BotState::Rebalancing);
  }
}

}  // namespace ql
