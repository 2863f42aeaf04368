// AudioSource: a component that plays sound clips through the world's audio service.
//
// Play() plays the source's clip from its start (restarting it if it was playing);
// PlayOneShot() plays any clip over whatever the source is already playing, so overlapping
// sounds on one source are fine. Stop() ends everything the source plays. Disabling or
// destroying the source stops its sounds. The clip is synthesised when the component wakes,
// so the first play costs nothing.
// Without an audio service in the world (a bare test world) the source is mute: nothing
// plays and IsPlaying() is false. Costs: each call is one service lookup and a device lock.
#pragma once

#include <memory>

#include "engine/audio/audio_service.h"
#include "engine/audio/sound_clip.h"
#include "engine/core/component.h"

namespace ql {

class AudioSource : public Component {
 public:
  // Authored
  std::shared_ptr<SoundClip> clip;
  float volume = 1;           // 0..1
  bool playOnEnable = false;  // plays the clip whenever the component becomes live

  void Play();
  void PlayOneShot(const std::shared_ptr<SoundClip>& oneShot, float volumeScale = 1);
  void Stop();
  // Anything of this source still sounding (the clip or a one-shot).
  bool IsPlaying() const;
  // Seconds into the clip started by Play(); 0 when it is not playing.
  double PlayPosition() const;

  static void DeclareFields(FieldList<AudioSource>& f) {
    f.Add("clip", &AudioSource::clip)
        .Add("volume", &AudioSource::volume)
        .Range(0, 10)
        .Add("playOnEnable", &AudioSource::playOnEnable);
  }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  AudioService* Audio() const;
  std::uint64_t Owner(AudioService& audio);

  std::uint64_t owner_ = 0;
  AudioService::Voice main_;
};

}  // namespace ql
