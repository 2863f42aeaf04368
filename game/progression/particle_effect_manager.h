// ParticleEffectManager: starts and stops the particle systems of an object tree, and spawns
// one effect a single time per component (a prop that must burst only once however often
// it is hit).
#pragma once

#include "engine/core/world.h"

namespace ql {

class ParticleEffectManager : public Component {
 public:
  bool playedOnce = false;

  // Starts (restarts) every active particle system of obj's tree.
  static void Play(SceneObject& obj);
  // Ends emission of every particle system of obj's tree; live particles fade out.
  static void Stop(SceneObject& obj);
  // The first call copies the template at position + delta and starts it; later calls do
  // nothing and return null.
  SceneObject* InstantiateAndPlayOnce(const SceneObject& effect, Vec3 position, Vec3 delta);

  static void DeclareFields(FieldList<ParticleEffectManager>& f) {
    f.Add("playedOnce", &ParticleEffectManager::playedOnce);
  }
};

}  // namespace ql
