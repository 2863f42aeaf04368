// The audio service: plays sound clips on a mixer of Mixer::kVoiceCount voices, either
// through SDL's audio device or through a silent device for headless runs and tests.
//
// Guarantees:
// - The same calls behave the same on both devices: a voice plays for its clip's duration,
//   is-playing and position follow it, stop ends it at once. With the silent device voices
//   advance with the world's unscaled time (at each frame begin), so a headless run hears
//   nothing but keeps sound timing exactly, fast-forwarded or not. With SDL's device they
//   advance with the sound card.
// - A device that cannot open (no sound hardware, SDL_AUDIODRIVER set to nothing usable)
//   falls back to the silent device with one warning; play goes on.
// - Every play is recorded in the trace as a "sound" record with the clip's name.
// - Clips are synthesised on the main thread before the audio thread ever sees them, and kept
//   alive while a voice may read them.
//
// Not guaranteed: sounds follow real time, not game time: slow motion does not slow them.
// Mono only; no positional sound, no streaming, no music.
//
// Costs: each call takes the device lock for a few hundred nanoseconds; the SDL device mixes
// on its own thread in blocks of 512 frames (about 12 ms of latency at 44.1 kHz).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/audio/mixer.h"
#include "engine/audio/sound_clip.h"
#include "engine/core/world.h"

namespace ql {

class AudioService : public WorldService {
 public:
  // Nothing is heard; time is kept by the world clock.
  static std::unique_ptr<AudioService> CreateSilent();
  // SDL's default output device, or the silent device (with a warning) when it cannot open.
  static std::unique_ptr<AudioService> CreateWithDevice();
  ~AudioService() override;
  AudioService(const AudioService&) = delete;
  AudioService& operator=(const AudioService&) = delete;

  bool IsSilent() const { return !device_; }

  using Voice = Mixer::Voice;
  // Plays the clip once from its start; owner groups voices (AudioSource uses NewOwner()).
  Voice Play(const std::shared_ptr<SoundClip>& clip, float volume = 1, std::uint64_t owner = 0);
  void Stop(Voice voice);
  void StopOwner(std::uint64_t owner);
  void StopAll();
  bool IsPlaying(Voice voice) const;
  bool IsOwnerPlaying(std::uint64_t owner) const;
  // Seconds the voice has played; 0 when it is not playing.
  double Position(Voice voice) const;
  int ActiveVoices() const;

  // 0..1, applied before the limiter.
  void SetMasterVolume(float volume);
  float MasterVolume() const;

  std::uint64_t NewOwner() { return ++lastOwner_; }

  void OnFrameBegin(World& world) override;

 private:
  struct Device;
  class Lock;
  AudioService();

  std::unique_ptr<Device> device_;
  Mixer mixer_;
  // The clip each voice reads, kept alive until the voice is reused.
  std::array<std::shared_ptr<const SoundClip>, Mixer::kVoiceCount> held_;
  long long advancedFrames_ = -1;  // silent device: frames of world time already advanced
  std::uint64_t lastOwner_ = 0;
};

}  // namespace ql
