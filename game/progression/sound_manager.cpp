/*
 * Maps a sound value to its clip and plays it on the object's own audio source. Awake builds the
 * clip table and finds the source, so requests before it are silent.
 */
#include "game/progression/sound_manager.h"

#include "game/flow/game_controller.h"

namespace ql {

void SoundManager::DeclareFields(FieldList<SoundManager>& f) {
  f.Add("m_Explosion", &SoundManager::m_Explosion)
      .Add("m_Release", &SoundManager::m_Release)
      .Add("m_Glass", &SoundManager::m_Glass)
      .Add("m_ArrowShot", &SoundManager::m_ArrowShot)
      .Add("m_ArrowHit", &SoundManager::m_ArrowHit)
      .Add("m_ArrowWallHit", &SoundManager::m_ArrowWallHit)
      .Add("m_CrateBreak", &SoundManager::m_CrateBreak)
      .Add("m_GlassBreak", &SoundManager::m_GlassBreak)
      .Add("m_ChainBreak", &SoundManager::m_ChainBreak)
      .Add("m_FrostCharacterBreak", &SoundManager::m_FrostCharacterBreak);
}

void SoundManager::Awake() {
  // The order must match the values of Audios, which serve as indices here.
  m_Audios = {m_Explosion,    m_Release,    m_Glass,      m_ArrowShot,  m_ArrowHit,
              m_ArrowWallHit, m_CrateBreak, m_GlassBreak, m_ChainBreak, m_FrostCharacterBreak};
  audioSource = Get<AudioSource>();
}

const SoundClip* SoundManager::ClipOf(Audios audioName) const {
  const auto index = static_cast<std::size_t>(audioName);
  return index < m_Audios.size() ? m_Audios[index].get() : nullptr;
}

void SoundManager::PlayAudio(Audios audioName) {
  const GameController* controller = GameController::Instance();
  // Without a game controller the sound setting can't be read, so the request is dropped.
  if (!controller || !controller->CanPlaySound()) return;
  const auto index = static_cast<std::size_t>(audioName);
  if (index >= m_Audios.size() || !m_Audios[index]) return;
  // The source is checked on each request, as the object may have none; one-shots let a new sound
  // start without cutting off the previous one.
  if (AudioSource* source = audioSource.Get()) source->PlayOneShot(m_Audios[index]);
}

}  // namespace ql
