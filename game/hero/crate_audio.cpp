/*
 * While enabled, listens for two events. A broken shield plays the audio source found on this same
 * object, provided a game controller exists and allows sound; a shattered pane spawns a copy of
 * the authored effect at the position the event carries.
 */
#include "game/hero/crate_audio.h"

#include "engine/audio/audio_source.h"
#include "engine/render/particle_system.h"
#include "game/flow/game_controller.h"
#include "game/progression/particle_effect_manager.h"
#include "game/runtime/events.h"

namespace ql {

void CrateAudio::Awake() {
  audioSource = Get<AudioSource>();
}

void CrateAudio::OnEnable() {
  EventManager::StartListening(Events::OnShieldDestroyed, this, &CrateAudio::OnShieldDestroyed);
  EventManager::StartListening(Events::OnDestructibleDestroyed, this,
                               &CrateAudio::OnDestructibleDestroyed);
}

void CrateAudio::OnDisable() {
  EventManager::StopListening(Events::OnShieldDestroyed, this, &CrateAudio::OnShieldDestroyed);
  EventManager::StopListening(Events::OnDestructibleDestroyed, this,
                              &CrateAudio::OnDestructibleDestroyed);
}

void CrateAudio::OnShieldDestroyed(const EventPayload&) {
  const GameController* controller = GameController::Instance();
  if (!controller || !controller->CanPlaySound()) return;
  if (AudioSource* source = audioSource.Get()) source->Play();
}

// The payload must hold exactly a Vec3, as Destructible sends it; with any other type the cast
// gives null and nothing is spawned. The copy keeps the effect's own rotation, since the event
// brings none.
void CrateAudio::OnDestructibleDestroyed(const EventPayload& data) {
  const SceneObject* effect = particleEffect.Get();
  const auto* position = std::any_cast<Vec3>(&data);
  if (!effect || !position) return;
  SceneObject& copy = GetWorld().Instantiate(*effect, *position, effect->GetTransform().Rotation());
  ParticleEffectManager::Play(copy);
}

}  // namespace ql
