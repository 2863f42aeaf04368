/*
 * Stops the animation, lets the ragdoll go limp, swaps the kill slots to the dead material and
 * schedules the dead event. A missing animator, ragdoll, renderer or material only skips its own
 * step, so the event is still scheduled.
 */
#include "game/enemies/states/bot_dead.h"

#include "engine/anim/animation_state_machine.h"
#include "engine/puppet/puppet.h"
#include "engine/render/segmented_renderer.h"
#include "game/enemies/bot.h"

namespace ql {

void BotDead::OnStateEnter() {
  if (AnimationStateMachine* a = animator.Get()) a->SetEnabled(false);
  if (Puppet* p = puppet.Get()) {
    p->SetPinWeight(0);
    p->SetLife(PuppetLife::Dead);
  }
  materialIndexesOnDead = bot.GetMaterialsToChangeOnKill();
  if (SegmentedRenderer* renderer = bot.GetBotMeshRenderer(); renderer && bot.GetDeadMaterial()) {
    std::vector<std::shared_ptr<Material>> slots = renderer->SharedMaterials();
    for (int i : materialIndexesOnDead) {
      // Slot numbers outside the mesh's list are ignored: with 3 slots, -1 and 3 change nothing.
      if (i >= 0 && i < static_cast<int>(slots.size()))
        slots[static_cast<std::size_t>(i)] = bot.GetDeadMaterial();
    }
    renderer->SetSharedMaterials(std::move(slots));
  }
  bot.SendDeadEventAfter(0.2f);
}

}  // namespace ql
