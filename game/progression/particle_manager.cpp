/*
 * Turns an effect value into a running copy of its template. Awake gathers the authored fields
 * into an indexed table, so it must run before the first PlayParticle; until then each slot is
 * empty and a request only logs a warning. PlayParticleAfter starts a routine that waits and then
 * goes through PlayParticle, so delayed requests get the same checks.
 */
#include "game/progression/particle_manager.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "game/enemies/bot.h"
#include "game/progression/particle_effect_manager.h"

namespace ql {

void ParticleManager::DeclareFields(FieldList<ParticleManager>& f) {
  f.Add("m_CrateBreakSmoke", &ParticleManager::m_CrateBreakSmoke)
      .Add("m_ExplosiveArrowHit", &ParticleManager::m_ExplosiveArrowHit)
      .Add("m_FrostArrowHitShield", &ParticleManager::m_FrostArrowHitShield)
      .Add("m_BowAndArrowChanged", &ParticleManager::m_BowAndArrowChanged)
      .Add("m_ConfettiExplosion", &ParticleManager::m_ConfettiExplosion)
      .Add("m_ArrowHitHostageChain", &ParticleManager::m_ArrowHitHostageChain)
      .Add("m_FireArrowHit", &ParticleManager::m_FireArrowHit)
      .Add("m_ArrowHitBalancingProp", &ParticleManager::m_ArrowHitBalancingProp)
      .Add("m_AngryBotParticle", &ParticleManager::m_AngryBotParticle);
}

void ParticleManager::Awake() {
  // The order must match the values of Particles, since PlayParticle uses the value as the index:
  // FireArrowHit is 6 and reads the seventh entry.
  m_Particles = {m_CrateBreakSmoke,    m_ExplosiveArrowHit,     m_FrostArrowHitShield,
                 m_BowAndArrowChanged, m_ConfettiExplosion,     m_ArrowHitHostageChain,
                 m_FireArrowHit,       m_ArrowHitBalancingProp, m_AngryBotParticle};
  Bot::OnBotKill.Add(this, &ParticleManager::OnBotKill);
}

void ParticleManager::OnDestroy() {
  // Must mirror the Add in Awake, or a later kill would call into a destroyed manager.
  Bot::OnBotKill.Remove(this, &ParticleManager::OnBotKill);
  SingletonMB::OnDestroy();
}

void ParticleManager::OnBotKill(Bot*, DeathType) {}

SceneObject* ParticleManager::PlayParticle(Particles particle, Vec3 position) {
  const auto index = static_cast<std::size_t>(particle);
  // A negative value becomes a huge unsigned index, so this one comparison rejects values off
  // either end of the table.
  const SceneObject* effect = index < m_Particles.size() ? m_Particles[index].Get() : nullptr;
  if (!effect) {
    // A missing template would leave the caller with nothing to show; say which one.
    Log::Warning("The particle manager has no template for the effect {}", EnumName(particle));
    return nullptr;
  }
  SceneObject& copy = GetWorld().Instantiate(*effect, position, effect->GetTransform().Rotation());
  ParticleEffectManager::Play(copy);
  if (Trace::Enabled()) {
    Trace::Record("effect", {{"effect", EnumName(particle)},
                             {"position", {position.x, position.y, position.z}}});
  }
  return &copy;
}

void ParticleManager::PlayParticleAfter(Particles particle, Vec3 position, float timeOffset) {
  StartRoutine(PlayAfter(particle, position, timeOffset));
}

// The parameters are taken by value because the routine resumes after its caller has returned. The
// template is looked up after the wait, so a missing one is reported only then.
Routine ParticleManager::PlayAfter(Particles particle, Vec3 position, float delay) {
  co_await WaitSeconds(delay);
  PlayParticle(particle, position);
}

}  // namespace ql
