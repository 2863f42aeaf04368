/*
 * Gives bot states their shared base: references taken from the bot, a clock restarted on enter
 * and re-enter, and movement helpers. KnockBackMotion combines these, turning the bot, moving it
 * and reporting when its time is up.
 */
#include "game/enemies/i_bot_state.h"

#include <cmath>

#include "engine/anim/animation_state_machine.h"
#include "engine/puppet/puppet.h"
#include "game/enemies/bot.h"

namespace ql {

IBotState::IBotState(Bot& owner)
    : bot(owner),
      player(owner.GetPlayer()),
      animator(owner.GetAnimator()),
      puppet(owner.GetPuppet()) {}

void IBotState::OnStateEnter() {
  stateEnterTime = Now();
}

void IBotState::OnStateReEnter() {
  stateEnterTime = Now();
}

float IBotState::Now() const {
  return static_cast<float>(bot.GetWorld().Time().Time());
}

Vec3 IBotState::HeroDirection() const {
  const SceneObject* hero = player.Get();
  if (!hero) return Vec3(0);
  // Points from the hero to the bot: hero at x 0 and bot at x 10 give (1, 0, 0).
  const Vec3 d = bot.GetTransform().Position() - hero->GetTransform().Position();
  const float length = glm::length(d);
  return length > 1e-6f ? d / length : Vec3(0);
}

void IBotState::FaceHero() {
  const SceneObject* hero = player.Get();
  if (!hero) return;
  Transform& t = bot.GetTransform();
  Vec3 at = hero->GetTransform().Position();
  // Uses the bot's own height so that it turns without tilting.
  at.y = t.Position().y;
  if (glm::length(at - t.Position()) > 1e-4f) t.LookAt(at);
}

bool IBotState::KnockBackMotion(float deltaTime, float speed, float timeToMoveToNextState) {
  FaceHero();
  // A rebalancing bot still faces the hero but neither moves nor reports that it is done.
  if (bot.IsBotRebalancing()) return false;
  Transform& t = bot.GetTransform();
  Vec3 forward = t.Forward();
  forward.y = 0;
  const float length = glm::length(forward);
  if (length > 1e-6f) {
    const Vec3 here = t.Position();
    // The target is one unit ahead, so a positive speed advances at most one unit per call; a
    // negative speed backs away without that cap.
    t.SetPosition(MoveTowards(here, here + forward / length, speed * deltaTime));
  }
  return timeToMoveToNextState <= TimeInState();
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxStep) {
  const Vec3 d = target - current;
  const float distance = glm::length(d);
  if (distance < 1e-6f) return current;
  if (distance <= maxStep) return target;
  return current + d / distance * maxStep;
}

Quat RotateTowards(const Quat& current, const Quat& target, float maxDegrees) {
  // A quaternion and its negative are the same rotation, hence abs; min keeps rounding above 1
  // from making acos return NaN.
  const float dot = std::min(1.0f, std::abs(glm::dot(current, target)));
  const float angle = glm::degrees(2 * std::acos(dot));
  if (angle <= maxDegrees || angle < 1e-4f) return target;
  // For 90 degrees left and a limit of 30, this goes a third of the way.
  return glm::slerp(current, target, maxDegrees / angle);
}

}  // namespace ql
