// SoundManager: plays the game's short sounds by name (Audios) as one-shots on the audio
// source of its own object, so sounds overlap freely. Silent while the player has switched
// sound off (the game controller's CanPlaySound) and for any sound without a clip.
// Cost per request: a table look-up and one mixer voice; nothing is allocated.
#pragma once

#include <array>
#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/audio/sound_clip.h"
#include "game/progression/audios.h"
#include "game/runtime/singleton.h"

namespace ql {

class SoundManager : public KestrelPackages::Tech::SingletonMB<SoundManager> {
 public:
  // Authored: one clip per sound, in the order of Audios.
  std::shared_ptr<SoundClip> m_Explosion;
  std::shared_ptr<SoundClip> m_Release;
  std::shared_ptr<SoundClip> m_Glass;
  std::shared_ptr<SoundClip> m_ArrowShot;
  std::shared_ptr<SoundClip> m_ArrowHit;
  std::shared_ptr<SoundClip> m_ArrowWallHit;
  std::shared_ptr<SoundClip> m_CrateBreak;
  std::shared_ptr<SoundClip> m_GlassBreak;
  std::shared_ptr<SoundClip> m_ChainBreak;
  std::shared_ptr<SoundClip> m_FrostCharacterBreak;

  // Run time: the clip of each sound, indexed by its Audios value (empty: no clip).
  std::array<std::shared_ptr<SoundClip>, kAudiosCount> m_Audios;

  AudioSource* GetAudioSource() const { return audioSource.Get(); }
  void SetAudioSource(AudioSource* source) { audioSource = source; }

  void PlayAudio(Audios audioName);
  // The clip a sound plays, or null.
  const SoundClip* ClipOf(Audios audioName) const;

  void Awake() override;

  static void DeclareFields(FieldList<SoundManager>& f);

 private:
  Ref<AudioSource> audioSource;
};

}  // namespace ql
