/*
 * Play and Stop pass the call on to the particle systems found in an object's tree;
 * InstantiateAndPlayOnce copies a template and starts the copy through Play.
 */
#include "game/progression/particle_effect_manager.h"

#include "engine/render/particle_system.h"

namespace ql {

void ParticleEffectManager::Play(SceneObject& obj) {
  for (ParticleSystem* system : obj.GetAllInChildren<ParticleSystem>()) system->Play();
}

void ParticleEffectManager::Stop(SceneObject& obj) {
  for (ParticleSystem* system : obj.GetAllInChildren<ParticleSystem>()) system->Stop();
}

SceneObject* ParticleEffectManager::InstantiateAndPlayOnce(const SceneObject& effect, Vec3 position,
                                                           Vec3 delta) {
  if (playedOnce) return nullptr;
  playedOnce = true;
  // The copy keeps the template's rotation; only its position comes from the caller.
  SceneObject& copy =
      GetWorld().Instantiate(effect, position + delta, effect.GetTransform().Rotation());
  Play(copy);
  return &copy;
}

}  // namespace ql
