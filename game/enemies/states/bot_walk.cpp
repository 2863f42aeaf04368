/*
 * Steers the bot in two phases, first to its move-to point and then after the hero. The flag that
 * ends the first phase is never cleared, so re-entering after a hit does not send the bot back.
 */
#include "game/enemies/states/bot_walk.h"

#include "game/enemies/bot.h"

namespace ql {

namespace {
constexpr float kTurnDegreesPerSecond = 100;
}

const char* BotWalk::WalkTrigger() const {
  return bot.ArePropsDestroyed() ? "WalkWithoutProps" : "Walk";
}

void BotWalk::OnStateEnter() {
  walkSpeed = bot.GetWalkSpeed();
  bot.SetLastStateBeforeHit(BotState::Walking);
  bot.UpdateAnimationTrigger(WalkTrigger());
  moveToPosition = bot.GetMoveToPosition();
}

void BotWalk::OnUpdate(float deltaTime) {
  Transform& t = bot.GetTransform();
  const Vec3 here = t.Position();
  const Vec3 forward = t.Forward();
  Vec3 aim;
  Vec3 stepTarget;
  // A zero move-to point means none is set; within 1 unit counts as arrived.
  if (!hasTravelledToMoveToPosition && moveToPosition != Vec3(0) &&
      glm::distance(moveToPosition, here) > 1) {
    aim = stepTarget = moveToPosition;
  } else {
    hasTravelledToMoveToPosition = true;
    const SceneObject* hero = player.Get();
    aim = hero ? hero->GetTransform().Position() : here + forward;
    // Uses the heading read before this frame's turn, flattened to keep the bot at its height.
    stepTarget = here + Vec3(forward.x, 0, forward.z);
  }
  const Vec3 look(aim.x - here.x, 0, aim.z - here.z);
  // An aim straight above or below gives no heading to turn to.
  if (glm::length(look) > 1e-4f) {
    t.SetRotation(
        RotateTowards(t.Rotation(), LookRotation(look), kTurnDegreesPerSecond * deltaTime));
  }
  if (!bot.IsBotRebalancing() && !bot.GetHasHitBlockingDestructible()) {
    t.SetPosition(MoveTowards(here, stepTarget, walkSpeed * deltaTime));
  }
}

}  // namespace ql
