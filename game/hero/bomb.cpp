/*
 * Sets off a bomb once, on a direct call or an authored "Explode" call, placing its effect and
 * sound and hiding its mesh.
 */
#include "game/hero/bomb.h"

#include "engine/audio/audio_source.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"

namespace ql {

void Bomb::Start() {
  bombRB = Get<RigidBody>();
}

void Bomb::Explode() {
  if (exploded_) return;
  // The object stays in the world after the blast, so later calls can still arrive and must find
  // this set.
  exploded_ = true;
  World& world = GetWorld();
  const Vec3 position = GetTransform().Position();
  if (const SceneObject* effect = explosionParticle.Get())
    world.Instantiate(*effect, position + Vec3(0, kParticleLift, 0), effect->GetTransform().Rotation());
  if (MeshRenderer* mesh = Get<MeshRenderer>()) mesh->SetEnabled(false);
  if (const SceneObject* sound = audioObj.Get()) {
    // The sound plays from its own copy, not from the bomb.
    SceneObject& copy = world.Instantiate(*sound, position, sound->GetTransform().Rotation());
    if (AudioSource* source = copy.Get<AudioSource>()) source->Play();
  }
}

bool Bomb::ReceiveCall(std::string_view operation, const std::vector<std::string>&) {
  if (operation != "Explode") return false;
  Explode();
  return true;
}

}  // namespace ql
