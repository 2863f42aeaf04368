/*
 * Fires the animator's "Shoot" trigger once on entry, if there is an animator, then turns toward
 * the hero on every update.
 */
#include "game/enemies/states/hulk_bot_walk.h"

#include "engine/anim/animation_state_machine.h"
#include "game/enemies/bot.h"

namespace ql {

void HulkBotWalk::OnStateEnter() {
  walkSpeed = bot.GetWalkSpeed();
  if (AnimationStateMachine* a = animator.Get()) a->SetTrigger("Shoot");
}

void HulkBotWalk::OnUpdate(float /*deltaTime*/) {
  FaceHero();
}

}  // namespace ql
