/*
 * Freezes a bot by making its bodies kinematic and swapping in the frost material, then either
 * thaws it by timeout or breaks it on a re-entry. The frosting flag on the bot spans enter to
 * exit, and exit undoes the look and the stiffness whichever state follows.
 */
#include "game/enemies/states/bot_hit_with_frost_arrow.h"

#include "engine/physics/rigid_body.h"
#include "engine/render/segmented_renderer.h"
#include "game/enemies/bot.h"
#include "game/enemies/frozen_bot.h"
#include "game/enemies/hostage.h"
#include "game/hero/time_manager.h"
#include "game/progression/sound_manager.h"
#include "game/runtime/events.h"

namespace ql {

// The look to restore is taken when the state is made, before this state can have put frost on the
// mesh.
BotHitWithFrostArrow::BotHitWithFrostArrow(Bot& owner) : IBotState(owner) {
  if (const SegmentedRenderer* renderer = owner.GetBotMeshRenderer()) {
    defaultMaterials = renderer->SharedMaterials();
  }
}

void BotHitWithFrostArrow::SetBodiesKinematic(bool kinematic) {
  SceneObject* hip = bot.GetHip();
  if (!hip) return;
  for (RigidBody* body : hip->GetAllInChildren<RigidBody>(true)) body->SetKinematic(kinematic);
}

void BotHitWithFrostArrow::OnStateEnter() {
  IBotState::OnStateEnter();
  // Already frosted: only the time of entry is renewed, as bodies and materials were changed
  // before.
  if (bot.IsBotFrosting()) return;
  bot.SetIsBotFrosting(true);
  SetBodiesKinematic(true);
  SegmentedRenderer* renderer = bot.GetBotMeshRenderer();
  // The bodies are stiff by now, so a bot without a frost material still freezes, just without the
  // look.
  if (!renderer || !bot.GetFrostMaterial()) return;
  std::vector<std::shared_ptr<Material>> slots = renderer->SharedMaterials();
  for (int i : bot.GetMaterialsToChangeOnIceHit()) {
    if (i >= 0 && i < static_cast<int>(slots.size()))
      slots[static_cast<std::size_t>(i)] = bot.GetFrostMaterial();
  }
  renderer->SetSharedMaterials(std::move(slots));
}

void BotHitWithFrostArrow::OnStateReEnter() {
  IBotState::OnStateReEnter();
  Break();
}

// Removes the bot without going through a state change, so what a change to Dead would bring about
// is done by hand. The bot's transform and hostage are needed on the way, hence DestroySelf comes
// last.
void BotHitWithFrostArrow::Break() {
  bot.SendDeathEvent();
  if (bot.GetBotType() == BotType::HoldingHostage) {
    // HoldingHostageDead is not entered on this path, so the hostage is released here.
    if (Hostage* held = bot.HeldHostage()) held->HostageFreed();
  }
  bot.onBotStateChange.Invoke(BotState::HitWithFrostArrow, BotState::Dead);
  if (TimeManager* slowMotion = TimeManager::Instance()) {
    slowMotion->SlowTimeFor(TimeManagerUsecase::KillShot);
  }
  if (SoundManager* sounds = SoundManager::Instance())
    sounds->PlayAudio(Audios::FrostCharacterBreak);
  if (const SceneObject* figure = bot.FrostBreakObject()) {
    SceneObject& pieces = bot.InstantiateGO(*figure);
    Transform& t = pieces.GetTransform();
    // The figure's own position serves as an offset: bot at (10, 0, 5) and figure at (0, 1, 0)
    // give (10, 1, 5).
    t.SetPosition(bot.GetTransform().Position() + t.Position());
    t.SetLocalRotation(bot.GetTransform().LocalRotation());
    if (FrozenBot* frozen = pieces.Get<FrozenBot>()) frozen->HandleBreak();
  }
  EventManager::TriggerEvent(Events::OnBotDyingBecaseOfFrostBreak, static_cast<Component*>(&bot));
  bot.DestroySelf();
}

void BotHitWithFrostArrow::OnUpdate(float /*deltaTime*/) {
  if (TimeInState() >= FROST_TIME) bot.ChangeState(BotState::Walking);
}

void BotHitWithFrostArrow::OnStateExit() {
  bot.SetIsBotFrosting(false);
  // An empty list means no materials were captured; applying it would strip the mesh.
  if (SegmentedRenderer* renderer = bot.GetBotMeshRenderer();
      renderer && !defaultMaterials.empty()) {
    renderer->SetSharedMaterials(defaultMaterials);
  }
  SetBodiesKinematic(false);
}

}  // namespace ql
