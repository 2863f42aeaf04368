// Sound recipes: the parameters from which a sound effect is synthesised when it is loaded,
// in the manner of classic game sound generators. A recipe is a few layers mixed together;
// each layer is one oscillator (square, saw, sine, triangle or noise) shaped by an attack /
// sustain / decay envelope with a punch, a pitch slide, vibrato, a resonant low-pass and a
// high-pass filter, starting after its own delay.
//
// Guarantees: the same recipe gives the same samples on every machine (noise comes from the
// recipe's seed, never from a standard distribution); a clip lasts exactly the recipe's
// Length() (rounded to a sample) and never leaves [-1, 1] (a recipe that would is scaled
// down as a whole). Values read from data are checked as they are read: a negative time, a
// frequency out of the audible range, a duty cycle outside 0..1, no layers, or a sound longer
// than kMaxSoundSeconds is an error naming the field. Recipes built in code are clamped to
// the same ranges when synthesised, so nothing can blow up or allocate without bound.
//
// Not guaranteed: band-limited output for every wave (square and saw are smoothed with
// polyBLEP, triangle and noise are not), or any sample rate but the one asked for.
//
// Costs: synthesis is a few dozen floating-point operations per sample and layer, about a
// millisecond for a second of sound; it runs once per clip, at load or first play.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/fields.h"

namespace ql {

inline constexpr int kAudioSampleRate = 44100;
inline constexpr float kMaxSoundSeconds = 10;

enum class Waveform { Square, Saw, Sine, Triangle, Noise };

template <>
struct EnumNames<Waveform> {
  static constexpr std::pair<Waveform, const char*> kEntries[] = {{Waveform::Square, "Square"},
                                                                  {Waveform::Saw, "Saw"},
                                                                  {Waveform::Sine, "Sine"},
                                                                  {Waveform::Triangle, "Triangle"},
                                                                  {Waveform::Noise, "Noise"}};
};

struct SoundLayer {
  Waveform wave = Waveform::Square;
  float delay = 0;        // seconds of silence before the layer starts
  float attack = 0.005f;  // seconds rising to full level
  float sustain = 0.1f;   // seconds at full level (plus punch)
  float decay = 0.2f;     // seconds falling to silence (a quadratic fall: percussive)
  float punch = 0;        // extra level at the start of the sustain, fading over it (0 = none)
  // Hz at the start. For noise: how often a new random value is drawn (high = hiss, low =
  // rumble).
  float frequency = 440;
  float slide = 0;              // octaves per second (negative falls)
  float slideAcceleration = 0;  // octaves per second per second
  float vibratoDepth = 0;       // semitones either way
  float vibratoRate = 0;        // Hz
  float dutyCycle = 0.5f;       // square only: part of the period spent high, 0..1
  float dutySlide = 0;          // change of the duty cycle per second
  float lowPass = 0;            // cutoff Hz; 0 = off
  float lowPassSlide = 0;       // octaves per second
  float resonance = 0;          // 0..1: how much the low-pass rings at its cutoff
  float highPass = 0;           // cutoff Hz; 0 = off
  float volume = 1;

  float Length() const { return delay + attack + sustain + decay; }

  static void DeclareFields(FieldList<SoundLayer>& f) {
    f.Add("wave", &SoundLayer::wave)
        .Add("delay", &SoundLayer::delay)
        .Add("attack", &SoundLayer::attack)
        .Add("sustain", &SoundLayer::sustain)
        .Add("decay", &SoundLayer::decay)
        .Add("punch", &SoundLayer::punch)
        .Add("frequency", &SoundLayer::frequency)
        .Add("slide", &SoundLayer::slide)
        .Add("slideAcceleration", &SoundLayer::slideAcceleration)
        .Add("vibratoDepth", &SoundLayer::vibratoDepth)
        .Add("vibratoRate", &SoundLayer::vibratoRate)
        .Add("dutyCycle", &SoundLayer::dutyCycle)
        .Add("dutySlide", &SoundLayer::dutySlide)
        .Add("lowPass", &SoundLayer::lowPass)
        .Add("lowPassSlide", &SoundLayer::lowPassSlide)
        .Add("resonance", &SoundLayer::resonance)
        .Add("highPass", &SoundLayer::highPass)
        .Add("volume", &SoundLayer::volume);
  }
};

// Data files are checked as they are read, so a bad recipe is reported with its file and
// field at start (and by --validate-data), not heard as silence mid-level.
template <>
struct FieldCodec<SoundLayer> {
  static void Read(const Json& j, SoundLayer& v, FieldReader& r);
  static Json Write(const SoundLayer& v);
};
template <>
struct FieldCodec<std::vector<SoundLayer>> {
  static void Read(const Json& j, std::vector<SoundLayer>& v, FieldReader& r);
  static Json Write(const std::vector<SoundLayer>& v);
};

struct SoundRecipe {
  std::string name;
  std::vector<SoundLayer> layers;
  float volume = 1;
  std::uint32_t seed = 1;

  // Seconds: the end of the layer that ends last (times out of range count as clamped, and
  // never more than kMaxSoundSeconds).
  float Length() const;

  static void DeclareFields(FieldList<SoundRecipe>& f) {
    f.Add("name", &SoundRecipe::name)
        .Add("layers", &SoundRecipe::layers)
        .Add("volume", &SoundRecipe::volume)
        .Range(0, 10)
        .Add("seed", &SoundRecipe::seed);
  }
};

// What is out of range in a layer, as (field, message) pairs; empty when it is sound.
std::vector<std::pair<std::string, std::string>> LayerProblems(const SoundLayer& layer);

// Mono samples at sampleRate, lround(Length() * sampleRate) of them.
std::vector<float> Synthesize(const SoundRecipe& recipe, int sampleRate = kAudioSampleRate);

}  // namespace ql
