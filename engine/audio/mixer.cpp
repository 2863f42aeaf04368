/*
 * Sums the clips held in a fixed set of slots into one mono block. Play() fills a slot and returns
 * a handle of slot index and generation, the stop calls start a short fade, and Mix() or Advance()
 * moves positions on and frees slots that have run out. Nothing here locks or copies samples, so
 * callers must serialise their calls and keep a buffer alive while its slot is active.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace ql {

Mixer::Voice Mixer::Play(const float* samples, std::size_t frames, float gain,
                         std::uint64_t owner) {
  if (!samples || frames == 0) return {};
  // A free voice, else one fading out, else the one that has played longest.
  Slot* chosen = nullptr;
  for (Slot& s : slots_) {
    if (!s.active) {
      chosen = &s;
      break;
    }
  }
  if (!chosen) {
    for (Slot& s : slots_) {
      if (s.fadeLeft > 0 && (!chosen || s.serial < chosen->serial)) chosen = &s;
    }
  }
  if (!chosen) {
    chosen = &slots_[0];
    for (Slot& s : slots_) {
      if (s.serial < chosen->serial) chosen = &s;
    }
  }
  // Carried over the reset so that old handles stop matching: once slot 3 goes from generation 7
  // to 8, a voice {3, 7} finds nothing and cannot stop the new sound.
  const std::uint32_t generation = chosen->generation + 1;
  *chosen = Slot{};
  chosen->samples = samples;
  chosen->frames = frames;
  chosen->gain = std::isfinite(gain) ? std::max(gain, 0.0f) : 0.0f;
  chosen->owner = owner;
  chosen->serial = ++nextSerial_;
  chosen->generation = generation;
  chosen->active = true;
  return {static_cast<int>(chosen - slots_.data()), generation};
}

const Mixer::Slot* Mixer::Find(Voice voice) const {
  if (voice.index < 0 || voice.index >= kVoiceCount) return nullptr;
  const Slot& s = slots_[static_cast<std::size_t>(voice.index)];
  return s.generation == voice.generation && Sounding(s) ? &s : nullptr;
}

void Mixer::BeginFade(Slot& s) {
  if (!Sounding(s)) return;
  s.fadeLeft = kStopFadeFrames;
  // Takes the voice out of its group at once, though its samples still run down.
  s.owner = 0;
}

void Mixer::Stop(Voice voice) {
  if (Find(voice)) BeginFade(slots_[static_cast<std::size_t>(voice.index)]);
}

void Mixer::StopOwner(std::uint64_t owner) {
  // Zero marks voices outside any group; without this check they would all be stopped.
  if (owner == 0) return;
  for (Slot& s : slots_) {
    if (s.owner == owner) BeginFade(s);
  }
}

void Mixer::StopAll() {
  for (Slot& s : slots_) BeginFade(s);
}

bool Mixer::IsPlaying(Voice voice) const {
  return Find(voice) != nullptr;
}

bool Mixer::IsOwnerPlaying(std::uint64_t owner) const {
  if (owner == 0) return false;
  return std::any_of(slots_.begin(), slots_.end(),
                     [&](const Slot& s) { return Sounding(s) && s.owner == owner; });
}

std::size_t Mixer::Position(Voice voice) const {
  const Slot* s = Find(voice);
  return s ? s->position : 0;
}

int Mixer::ActiveVoices() const {
  return static_cast<int>(
      std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.active; }));
}

void Mixer::SetMasterVolume(float volume) {
  masterVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

float Mixer::Limit(float x) {
  const float a = std::abs(x);
  if (a <= kLimiterKnee) return x;
  // Above the knee, tanh bends the rest of the range toward 1 with a matching slope.
  constexpr float kRoom = 1 - kLimiterKnee;
  const float bent = kLimiterKnee + kRoom * std::tanh((a - kLimiterKnee) / kRoom);
  return std::copysign(std::min(bent, 1.0f), x);
}

void Mixer::Mix(float* out, std::size_t frames) {
  std::fill(out, out + frames, 0.0f);
  for (Slot& s : slots_) {
    if (!s.active) continue;
    // Cannot wrap below zero, since a slot whose position reaches its frame count is made
    // inactive.
    std::size_t n = std::min(frames, s.frames - s.position);
    const float* in = s.samples + s.position;
    if (s.fadeLeft > 0) {
      n = std::min(n, static_cast<std::size_t>(s.fadeLeft));
      for (std::size_t i = 0; i < n; ++i) {
        // Counts from what is left at the start of the block, so a fade split over two blocks
        // continues without a step. It runs from 1 down to 1 / kStopFadeFrames.
        const float fade = static_cast<float>(s.fadeLeft - static_cast<int>(i)) / kStopFadeFrames;
        out[i] += in[i] * s.gain * fade;
      }
      s.fadeLeft -= static_cast<int>(n);
      if (s.fadeLeft <= 0) s.active = false;
    } else {
      for (std::size_t i = 0; i < n; ++i) out[i] += in[i] * s.gain;
    }
    s.position += n;
    if (s.position >= s.frames) s.active = false;
  }
  for (std::size_t i = 0; i < frames; ++i) out[i] = Limit(out[i] * masterVolume_);
}

// Must keep the same bookkeeping as Mix(), or voices would end at different frames on the silent
// device. With 100 frames left, advancing by 512 moves 100 and ends the voice.
void Mixer::Advance(std::size_t frames) {
  for (Slot& s : slots_) {
    if (!s.active) continue;
    std::size_t n = std::min(frames, s.frames - s.position);
    if (s.fadeLeft > 0) {
      n = std::min(n, static_cast<std::size_t>(s.fadeLeft));
      s.fadeLeft -= static_cast<int>(n);
      if (s.fadeLeft <= 0) s.active = false;
    }
    s.position += n;
    if (s.position >= s.frames) s.active = false;
  }
}

}  // namespace ql
