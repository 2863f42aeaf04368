#include "game/enemies/states/ninja_bot_shield_destroyed.h"

#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"
#include "engine/puppet/puppet.h"
#include "game/enemies/bot.h"

namespace ql {

namespace {
// Upward share of the throw at the loss of the shield; the ninja backs away at twice its pace.
constexpr float kLift = 0.3f;
constexpr float kBackOffPace = -2;
}  // namespace

void NinjaBotShieldDestroyed::OnStateEnter() {
  IBotState::OnStateEnter();
  if (bot.IsBotFrosting()) return;
  SceneObject* spine = bot.GetSpine();
  RigidBody* spineBody = spine ? spine->Get<RigidBody>() : nullptr;
  const std::string spineName = spine ? spine->Name() : std::string();
  if (const HitConfig* config = bot.GetHitConfigFor(spineName)) {
    hitConfigForRB = *config;
  } else {
    // Authored data lacks the spine's entry: the loss still shows, with the defaults.
    Log::Warning("hitConfigForRB not found for {}, Should Ideally not happen!", spineName);
  }
  timeToMoveToNextState = hitConfigForRB.rebalancingTime * 0.5f;
  if (Puppet* p = puppet.Get()) p->SetPinWeight(hitConfigForRB.pinWeight);
  bot.SetRePinSpeed(hitConfigForRB.rePinSpeed);
  if (spineBody) {
    spineBody->AddForce((HeroDirection() + Vec3(0, kLift, 0)) * hitConfigForRB.forceFactor,
                        ForceMode::Force);
  }
  walkSpeed = bot.GetWalkSpeed() * kBackOffPace;
  bot.UpdateAnimationTrigger("WalkBack");
  bot.SetArePropDestroyed(true);
}

void NinjaBotShieldDestroyed::OnUpdate(float deltaTime) {
  if (bot.IsBotFrosting()) {
    bot.ChangeState(BotState::HitWithFrostArrow);
    // This frame's back-off still runs; the frost is not left again by a timeout.
    KnockBackMotion(deltaTime, walkSpeed, timeToMoveToNextState);
    return;
  }
  if (KnockBackMotion(deltaTime, walkSpeed, timeToMoveToNextState)) {
    bot.ChangeState(BotState::RebalancingAfterPropDestroyed);
  }
}

}  // namespace ql
