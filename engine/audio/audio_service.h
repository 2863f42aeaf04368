// The audio service: plays sound clips on a mixer of Mixer::kVoiceCount voices, either
// through SDL's audio device or through a silent device for headless runs and tests.
//
// Guarantees:
// - The same calls behave the same on both devices: a voice plays for its clip's duration,
//   is-playing and position follow it, stop ends it at once. With the silent device voices
//   advance with the world's unscaled time (at each frame begin), so a headless run hears
//   nothing but keeps sound timing exactly, fast-forwarded or not. With SDL's device they
//   advance with the sound card.
// - SDL's device opens on a thread of its own (finding the sound hardware can take a tenth of
//   a second, longer with none), so the first frames never wait for it: until it is open the
//   service plays on the silent device, and the sounds already playing carry on, at their
//   positions, on the real one from the first frame after it opened.
// - The thread that opens the device keeps it and closes it at the end: SDL's audio starts
//   and stops on that one thread.
// - A device that cannot open (no sound hardware, SDL_AUDIODRIVER set to nothing usable)
//   leaves the silent device in place with one warning of ours; the sound library's own
//   error lines (ALSA's, printed to stderr) are kept quiet. Play goes on.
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
  // SDL's default output device, opened in the background (see above), or the silent
  // device (with a warning) when it cannot open.
  static std::unique_ptr<AudioService> CreateWithDevice();
  ~AudioService() override;
  AudioService(const AudioService&) = delete;
  AudioService& operator=(const AudioService&) = delete;

  bool IsSilent() const { return !device_; }
  // The device is still being opened in the background.
  bool IsOpening() const { return opener_ != nullptr; }
  // Waits for the device being opened and takes it (or warns that there is none); at once
  // when nothing is being opened. Frame begins do this without waiting once it is ready.
  void FinishOpening();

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

  // Which thread started SDL's audio and which stopped it, the last time a service stopped
  // it: the device's own thread does both, so that what the sound libraries keep per thread
  // is undone where it was made. For diagnostics and tests.
  struct Shutdown {
    unsigned long startedOn = 0, stoppedOn = 0;
  };
  static Shutdown LastShutdown();

  void OnFrameBegin(World& world) override;

 private:
  struct Opener;
  class Lock;
  AudioService();
  static void OpenDevice(Opener& opener, Mixer& mixer);
  void TakeOpenedDevice();

  std::unique_ptr<Opener> device_;  // the open device, with the thread that opened it
  std::unique_ptr<Opener> opener_;  // set while the device opens in the background
  Mixer mixer_;
  // The clip each voice reads, kept alive until the voice is reused.
  std::array<std::shared_ptr<const SoundClip>, Mixer::kVoiceCount> held_;
  long long advancedFrames_ = -1;  // silent device: frames of world time already advanced
  std::uint64_t lastOwner_ = 0;
};

}  // namespace ql
