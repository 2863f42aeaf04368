// The mixer: a fixed set of voices, each playing mono float samples once, summed into one
// output. It knows nothing of devices or threads: the audio service locks around it and
// either pulls mixed sound from it (a device) or only advances it (the silent device).
//
// Guarantees: any number of overlapping sounds stays inside [-1, 1]: the sum passes through
// a soft limiter that leaves anything below kLimiterKnee untouched and bends louder peaks
// smoothly toward full scale, never past it. A stopped voice fades out over kStopFadeFrames
// instead of clicking, but reads as stopped at once. When every voice is busy, a new sound
// takes the voice that has played longest. Voice handles are never reused by mistake: each
// carries the generation of its voice.
// Not guaranteed: the mixer never owns the samples; the caller keeps them alive while a voice
// may read them (the audio service keeps the clip of every voice).
// Costs: Mix is one multiply-add per active voice and output frame, plus the limiter; no
// allocation, no locks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ql {

class Mixer {
 public:
  static constexpr int kVoiceCount = 16;
  static constexpr int kStopFadeFrames = 256;
  static constexpr float kLimiterKnee = 0.75f;

  struct Voice {
    int index = -1;
    std::uint32_t generation = 0;
    bool Valid() const { return index >= 0; }
  };

  // Starts a voice; owner groups voices (a source), 0 for none. An empty clip plays nothing.
  Voice Play(const float* samples, std::size_t frames, float gain, std::uint64_t owner);
  void Stop(Voice voice);
  void StopOwner(std::uint64_t owner);
  void StopAll();

  bool IsPlaying(Voice voice) const;
  bool IsOwnerPlaying(std::uint64_t owner) const;
  // Frames the voice has played; 0 when it is not playing.
  std::size_t Position(Voice voice) const;
  // Voices still sounding, fading ones included.
  int ActiveVoices() const;

  // Writes frames of mixed sound (mono) and advances every voice.
  void Mix(float* out, std::size_t frames);
  // Advances every voice without producing sound (the silent device).
  void Advance(std::size_t frames);

  void SetMasterVolume(float volume);
  float MasterVolume() const { return masterVolume_; }

  // The limiter applied to the sum (exposed for tests).
  static float Limit(float x);

 private:
  struct Slot {
    const float* samples = nullptr;
    std::size_t frames = 0;
    std::size_t position = 0;
    float gain = 0;
    std::uint64_t owner = 0;
    std::uint64_t serial = 0;  // start order, for stealing
    std::uint32_t generation = 0;
    int fadeLeft = 0;  // > 0: stopping
    bool active = false;
  };
  bool Sounding(const Slot& s) const { return s.active && s.fadeLeft == 0; }
  const Slot* Find(Voice voice) const;
  void BeginFade(Slot& s);

  std::array<Slot, kVoiceCount> slots_{};
  std::uint64_t nextSerial_ = 0;
  float masterVolume_ = 1;
};

}  // namespace ql
