#include "game/enemies/states/giant_bot_hit_with_frost.h"

#include "engine/physics/rigid_body.h"
#include "engine/puppet/puppet.h"
#include "engine/render/segmented_renderer.h"
#include "game/enemies/bot.h"
#include "game/hero/time_manager.h"
#include "game/progression/sound_manager.h"

namespace ql {

namespace {
// The chill: muscles stiffen, the giant half lets go of its pose and is shoved (a velocity
// change on the part hit), and it stands up again a little faster than after a blast.
constexpr float kChillMuscleSpring = 500;
constexpr float kChillPinWeight = 0.3f;
constexpr float kChillThrow = 100;
constexpr float kChillRePinSpeed = 0.5f;
}  // namespace

GiantBotHitWithFrost::GiantBotHitWithFrost(Bot& owner) : IBotState(owner) {
  if (const SegmentedRenderer* renderer = owner.GetBotMeshRenderer()) {
    defaultMaterials = renderer->SharedMaterials();
  }
}

void GiantBotHitWithFrost::OnStateEnter() {
  ++currentArrowCount;
  IBotState::OnStateEnter();
  React();
}

void GiantBotHitWithFrost::OnStateReEnter() {
  IBotState::OnStateReEnter();
  ++currentArrowCount;
  React();
}

void GiantBotHitWithFrost::React() {
  if (currentArrowCount == 1) {
    Chill();
  } else if (currentArrowCount == 2) {
    Freeze();
  } else {
    Break();
  }
}

void GiantBotHitWithFrost::Chill() {
  bot.SetMaterialOnSlots({0}, bot.GetIceMaterial());
  if (Puppet* p = puppet.Get()) {
    p->SetMuscleSpring(kChillMuscleSpring);
    p->SetPinWeight(kChillPinWeight);
  }
  if (RigidBody* part = bot.GetLastHitPartRB())
    part->AddForce(HeroDirection() * kChillThrow, ForceMode::VelocityChange);
  bot.SetRePinSpeed(kChillRePinSpeed);
}

void GiantBotHitWithFrost::Freeze() {
  isFrostOn = true;
  bot.SetHipBodiesKinematic(true);
  bot.SetMaterialOnSlots(bot.GetMaterialsToChangeOnIceHit(), bot.GetFrostMaterial());
}

// Unlike a common bot's break, a giant's frees no hostage and raises no frost-break event.
void GiantBotHitWithFrost::Break() {
  bot.SendDeathEvent();
  bot.onBotStateChange.Invoke(BotState::HitWithFrostArrow, BotState::Dead);
  if (TimeManager* slowMotion = TimeManager::Instance()) {
    slowMotion->SlowTimeFor(TimeManagerUsecase::KillShot);
  }
  if (SoundManager* sounds = SoundManager::Instance())
    sounds->PlayAudio(Audios::FrostCharacterBreak);
  bot.LeaveFrostBreakFigure();
  bot.DestroySelf();
}

void GiantBotHitWithFrost::OnUpdate(float /*deltaTime*/) {
  // A chill does not hold the giant: it walks on from the next frame.
  if (currentArrowCount == 1) {
    bot.ChangeState(BotState::Walking);
    return;
  }
  if (TimeInState() >= FROST_TIME) bot.ChangeState(BotState::Walking);
}

void GiantBotHitWithFrost::OnStateExit() {
  if (!isFrostOn) return;
  currentArrowCount = 0;
  isFrostOn = false;
  if (SegmentedRenderer* renderer = bot.GetBotMeshRenderer();
      renderer && !defaultMaterials.empty()) {
    renderer->SetSharedMaterials(defaultMaterials);
  }
  bot.SetHipBodiesKinematic(false);
}

}  // namespace ql
