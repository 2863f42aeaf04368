// ParticleManager: spawns the game's effects by name (Particles), at once or after a delay of
// game time. Each request copies the effect's template (an object tree with particle
// systems) at the position and starts it; the copy is not parented and the manager never
// removes it: every template is authored to remove itself once it has finished.
// Cost per request: one instantiation of a small tree.
#pragma once

#include <array>

#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "game/enemies/bot_types.h"
#include "game/progression/particles.h"
#include "game/runtime/singleton.h"

namespace ql {

class Bot;

class ParticleManager : public KestrelPackages::Tech::SingletonMB<ParticleManager> {
 public:
  // Authored: one effect template per effect, in the order of Particles.
  Ref<SceneObject> m_CrateBreakSmoke;
  Ref<SceneObject> m_ExplosiveArrowHit;
  Ref<SceneObject> m_FrostArrowHitShield;
  Ref<SceneObject> m_BowAndArrowChanged;
  Ref<SceneObject> m_ConfettiExplosion;
  Ref<SceneObject> m_ArrowHitHostageChain;
  Ref<SceneObject> m_FireArrowHit;
  Ref<SceneObject> m_ArrowHitBalancingProp;
  Ref<SceneObject> m_AngryBotParticle;

  // Run time: the template of each effect, indexed by its Particles value.
  std::array<Ref<SceneObject>, kParticlesCount> m_Particles;

  // The started copy, or null (with a warning) when the effect has no template.
  SceneObject* PlayParticle(Particles particle, Vec3 position);
  // PlayParticle after timeOffset seconds of game time (slow motion stretches the wait), at
  // the position given now. Pending requests die with the manager.
  void PlayParticleAfter(Particles particle, Vec3 position, float timeOffset);
  // Hears every bot's first cause of death (Bot::OnBotKill) while the manager lives; no effect
  // is tied to it yet.
  void OnBotKill(Bot* bot, DeathType type);

  void Awake() override;
  void OnDestroy() override;

  static void DeclareFields(FieldList<ParticleManager>& f);

 private:
  Routine PlayAfter(Particles particle, Vec3 position, float delay);
};

}  // namespace ql
