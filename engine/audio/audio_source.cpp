/*
 * Turns component calls into plays on the world's audio service, which is looked up anew on each
 * call. An owner id, drawn at the first play and then kept, tags the clip and its one-shots alike,
 * so they can be stopped or queried together. The voice handle kept by Play() lets a restart
 * replace the clip alone.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/core/world.h"

namespace ql {
namespace {
float Volume(float v) {
  return v >= 0 ? std::min(v, 1.0f) : 0.0f;
}  // NaN reads as 0
}  // namespace

AudioService* AudioSource::Audio() const {
  return GetWorld().Service<AudioService>();
}

std::uint64_t AudioSource::Owner(AudioService& audio) {
  if (owner_ == 0) owner_ = audio.NewOwner();
  return owner_;
}

void AudioSource::Awake() {
  if (clip) clip->Samples();
}

void AudioSource::OnEnable() {
  if (playOnEnable) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::Play() {
  AudioService* audio = Audio();
  if (!audio || !clip) return;
  // Ends just the previous run of the clip; one-shots under the same owner sound on.
  audio->Stop(main_);
  main_ = audio->Play(clip, Volume(volume), Owner(*audio));
}

void AudioSource::PlayOneShot(const std::shared_ptr<SoundClip>& oneShot, float volumeScale) {
  AudioService* audio = Audio();
  if (!audio || !oneShot) return;
  audio->Play(oneShot, Volume(volume) * Volume(volumeScale), Owner(*audio));
}

void AudioSource::Stop() {
  AudioService* audio = Audio();
  if (!audio || owner_ == 0) return;
  audio->StopOwner(owner_);
  main_ = {};
}

bool AudioSource::IsPlaying() const {
  const AudioService* audio = Audio();
  return audio && owner_ != 0 && audio->IsOwnerPlaying(owner_);
}

double AudioSource::PlayPosition() const {
  const AudioService* audio = Audio();
  return audio ? audio->Position(main_) : 0;
}

}  // namespace ql
