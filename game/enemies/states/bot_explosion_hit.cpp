/*
 * Answers a blast by working out the direction away from it and requesting the kill within the
 * same call. Enter also prepares the speed and timeout that OnUpdate uses if this object goes on
 * receiving frames; a re-entry leaves both as they were.
 */
#include "game/enemies/states/bot_explosion_hit.h"

#include "engine/physics/rigid_body.h"
#include "game/enemies/bot.h"

namespace ql {

void BotExplosionHit::OnStateEnter() {
  IBotState::OnStateEnter();
  const RigidBody* part = bot.GetLastHitPartRB();
  if (const HitConfig* config = part ? bot.GetHitConfigFor(part->Object().Name()) : nullptr) {
    timeToMoveToNextState = config->rebalancingTime * 0.5f;
  }
  walkSpeed = -(bot.GetWalkSpeed() * impactModifier);
  bot.UpdateAnimationTrigger("WalkBack");
  const Vec3 away = bot.GetTransform().Position() - bot.GetExplosiveDetails().position;
  const float length = glm::length(away);
  // A bot exactly at the blast's centre has no direction away from it; zero avoids dividing by
  // zero.
  bumpDirection = length > 1e-6f ? away / length : Vec3(0);
  // Blast at the origin, bot at (3, 0, 4): length 5, direction (0.6, 0, 0.8), bump (0.3, 0, 0.4).
  bot.SetBumpDirection(0.5f * bumpDirection);
  bot.ChangeState(BotState::KillWithFinalShot);
}

void BotExplosionHit::OnStateReEnter() {
  IBotState::OnStateReEnter();
}

void BotExplosionHit::OnUpdate(float deltaTime) {
  FaceHero();
  if (!bot.IsBotRebalancing()) {
    Transform& t = bot.GetTransform();
    const Vec3 here = t.Position();
    t.SetPosition(
        MoveTowards(here, here + Vec3(bumpDirection.x, 0, bumpDirection.z), walkSpeed * deltaTime));
  }
  if (timeToMoveToNextState <= TimeInState()) bot.ChangeState(BotState::Rebalancing);
}

}  // namespace ql
