/*
 * Synthesises recipes into mono samples and checks layers read from data. Synthesize sizes one
 * buffer from the recipe's length, lets every layer add its oscillator, filters and envelope into
 * it, then applies the recipe's volume and scales the whole down if its peak is too high. Layers
 * are clamped just before rendering, whatever their origin, while the codecs report out-of-range
 * values and leave them as read. Length and rendering must clamp times alike, or the buffer would
 * not fit the layers.
 */
#include "engine/audio/sound_recipe.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ql {
namespace {

constexpr float kPeak = 0.98f;  // a clip never reaches full scale: the mixer has headroom
constexpr float kMinTone = 20, kMaxTone = 20000, kMaxNoiseRate = 48000;

const std::vector<FieldInfo>& LayerFields() {
  static const std::vector<FieldInfo> fields = DeclaredFieldsOf<SoundLayer>();
  return fields;
}

float Clamped(float v, float lo, float hi, float fallback) {
  // NaN needs its own test because std::clamp would return it unchanged; infinities simply end at
  // a bound.
  if (std::isnan(v)) return fallback;
  return std::clamp(v, lo, hi);
}

// The layer as synthesis uses it: every value in its range, whatever the caller built.
SoundLayer Sanitized(const SoundLayer& in, int sampleRate) {
  const float nyquist = 0.5f * static_cast<float>(sampleRate);
  SoundLayer l = in;
  l.delay = Clamped(l.delay, 0, kMaxSoundSeconds, 0);
  l.attack = Clamped(l.attack, 0, kMaxSoundSeconds, 0);
  l.sustain = Clamped(l.sustain, 0, kMaxSoundSeconds, 0);
  l.decay = Clamped(l.decay, 0, kMaxSoundSeconds, 0);
  l.punch = Clamped(l.punch, 0, 4, 0);
  // A noise frequency counts random draws, so it may reach one per sample; a tone must stay below
  // half the sample rate.
  const float maxFrequency = l.wave == Waveform::Noise ? static_cast<float>(sampleRate) : nyquist;
  l.frequency = Clamped(l.frequency, 1, maxFrequency, 440);
  l.slide = Clamped(l.slide, -100, 100, 0);
  l.slideAcceleration = Clamped(l.slideAcceleration, -1000, 1000, 0);
  l.vibratoDepth = Clamped(l.vibratoDepth, 0, 24, 0);
  l.vibratoRate = Clamped(l.vibratoRate, 0, 1000, 0);
  l.dutyCycle = Clamped(l.dutyCycle, 0, 1, 0.5f);
  l.dutySlide = Clamped(l.dutySlide, -100, 100, 0);
  l.lowPass = Clamped(l.lowPass, 0, 1e6f, 0);
  l.lowPassSlide = Clamped(l.lowPassSlide, -100, 100, 0);
  l.resonance = Clamped(l.resonance, 0, 1, 0);
  l.highPass = Clamped(l.highPass, 0, nyquist, 0);
  l.volume = Clamped(l.volume, 0, 4, 0);
  return l;
}

// A small deterministic generator for noise (xorshift32 seeded through splitmix).
class NoiseSource {
 public:
  explicit NoiseSource(std::uint64_t seed) {
    seed += 0x9E3779B97F4A7C15ull;
    seed = (seed ^ (seed >> 30)) * 0xBF58476D1CE4E5B9ull;
    seed = (seed ^ (seed >> 27)) * 0x94D049BB133111EBull;
    // The lowest bit is forced on because xorshift never leaves a state of zero.
    state_ = static_cast<std::uint32_t>(seed ^ (seed >> 31)) | 1u;
  }
  float Next() {  // [-1, 1)
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The top 24 bits fit a float exactly: 0 gives -1, 8388608 gives 0, and 16777215 gives just
    // under 1.
    return static_cast<float>(state_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }

 private:
  std::uint32_t state_;
};

// Smooths the jump of a square or saw edge over one sample, which removes most aliasing.
float PolyBlep(float t, float dt) {
  // t is the phase since the edge and dt the phase step per sample; only the samples next to the
  // edge are corrected. With dt = 0.1, t = 0.05 gives -0.25 and t = 0.95 gives 0.25, so a rising
  // edge adds this value and a falling one subtracts it.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

// Each stage subtracts its length from t before the next is tested, and a stage of zero length
// fails its test, so nothing divides by zero. With punch 1 the sustain starts at 2 and falls to 1;
// halfway through the decay the level is 0.5 * 0.5 = 0.25.
float Envelope(const SoundLayer& l, float t) {
  if (t < l.attack) return t / l.attack;
  t -= l.attack;
  if (t < l.sustain) return 1 + l.punch * (1 - t / l.sustain);
  t -= l.sustain;
  if (l.decay <= 0 || t >= l.decay) return 0;
  const float rest = 1 - t / l.decay;
  return rest * rest;
}

void RenderLayer(const SoundLayer& layer, std::uint64_t seed, int sampleRate,
                 std::vector<float>& out) {
  const SoundLayer l = Sanitized(layer, sampleRate);
  const float rate = static_cast<float>(sampleRate);
  const auto start =
      static_cast<std::size_t>(std::lround(static_cast<double>(l.delay) * sampleRate));
  if (start >= out.size()) return;
  const auto length = static_cast<std::size_t>(
      std::lround(static_cast<double>(l.attack + l.sustain + l.decay) * sampleRate));
  // Delay and length are rounded separately and the clip may be capped, so a layer could run past
  // the buffer; the minimum cuts it there.
  const std::size_t count = std::min(length, out.size() - start);
  const float maxFrequency = l.wave == Waveform::Noise ? rate : 0.5f * rate;
  constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

  NoiseSource noise(seed);
  float noiseValue = noise.Next();
  float phase = 0;
  float ic1 = 0, ic2 = 0;     // low-pass state
  float hpIn = 0, hpOut = 0;  // high-pass state
  const float hpRc = l.highPass > 0 ? 1 / (kTwoPi * l.highPass) : 0;
  // One-pole coefficient from the cutoff's time constant: 100 Hz at 44100 samples per second gives
  // about 0.986. Zero only stands for "off", as the filter is then skipped.
  const float hpA = l.highPass > 0 ? hpRc / (hpRc + 1 / rate) : 0;
  // Full resonance leaves 2 * 0.04 = 0.08, so some damping remains.
  const float damping = 2 * (1 - 0.96f * l.resonance);  // 2: no ringing; near 0: rings

  for (std::size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / rate;
    // The pitch offset is the slide integrated over time: slide 2 and acceleration -4 give 1 - 0.5
    // = 0.5 octaves after half a second, taking 440 Hz to about 622 Hz.
    float octaves = l.slide * t + 0.5f * l.slideAcceleration * t * t;
    if (l.vibratoDepth > 0) octaves += l.vibratoDepth / 12 * std::sin(kTwoPi * l.vibratoRate * t);
    // Clamped again because slide and vibrato move the pitch after the layer was sanitised; an
    // exp2 that overflows ends at the upper limit. The phase step dt therefore never exceeds 0.5
    // for a tone or 1 for noise.
    const float frequency = std::clamp(l.frequency * std::exp2(octaves), 1.0f, maxFrequency);
    const float dt = frequency / rate;

    float v = 0;
    switch (l.wave) {
      case Waveform::Square: {
        // Kept off 0 and 1, where the square would have no second level and its two edges would
        // meet.
        const float duty = std::clamp(l.dutyCycle + l.dutySlide * t, 0.05f, 0.95f);
        v = phase < duty ? 1.0f : -1.0f;
        v += PolyBlep(phase, dt);
        // Phase since the falling edge, wrapped into 0..1: phase 0.2 with duty 0.5 gives 0.7.
        float fall = phase - duty;
        if (fall < 0) fall += 1;
        v -= PolyBlep(fall, dt);
        // The mean of the wave is 2 * duty - 1: a duty of 0.25 averages -0.5, so the levels become
        // 1.5 and -0.5.
        v -= 2 * duty - 1;  // no DC: an off-centre square would thump when it starts
        break;
      }
      case Waveform::Saw:
        v = 2 * phase - 1 - PolyBlep(phase, dt);
        break;
      case Waveform::Sine:
        v = std::sin(kTwoPi * phase);
        break;
      case Waveform::Triangle:
        // Runs from -1 at phase 0 up to 1 at phase 0.5 and back.
        v = 1 - 4 * std::abs(phase - 0.5f);
        break;
      case Waveform::Noise:
        v = noiseValue;
        break;
    }
    phase += dt;
    if (phase >= 1) {
      phase -= std::floor(phase);
      // The value is held until the phase wraps: 4410 Hz at 44100 samples per second repeats each
      // value for about 10 samples.
      if (l.wave == Waveform::Noise) noiseValue = noise.Next();
    }

    if (l.lowPass > 0) {
      // Zero-delay state-variable filter: stable for any cutoff, even when it slides.
      const float cutoff =
          std::clamp(l.lowPass * std::exp2(l.lowPassSlide * t), 10.0f, 0.45f * rate);
      // The cutoff limit of 0.45 of the rate keeps the tangent's argument below pi / 2, where it
      // would blow up.
      const float g = std::tan(std::numbers::pi_v<float> * cutoff / rate);
      const float a1 = 1 / (1 + g * (g + damping));
      const float a2 = g * a1;
      const float a3 = g * a2;
      const float v3 = v - ic2;
      const float v1 = a1 * ic1 + a2 * v3;
      const float v2 = ic2 + a2 * ic1 + a3 * v3;
      // Both states are updated only after v1 and v2 are computed from the old ones; v2 is the
      // low-pass output.
      ic1 = 2 * v1 - ic1;
      ic2 = 2 * v2 - ic2;
      v = v2;
    }
    if (l.highPass > 0) {
      // hpIn must still hold the previous input here, so it is replaced only afterwards.
      hpOut = hpA * (hpOut + v - hpIn);
      hpIn = v;
      v = hpOut;
    }
    // The envelope comes after the filters, so their ringing fades with the layer. Adding is what
    // mixes the layers.
    out[start + i] += v * Envelope(l, t) * l.volume;
  }
}

}  // namespace

float SoundRecipe::Length() const {
  // Measured on the values synthesis uses, so that the clip is always exactly this long.
  auto time = [](float t) { return Clamped(t, 0, kMaxSoundSeconds, 0); };
  float length = 0;
  for (const SoundLayer& l : layers) {
    length = std::max(length, time(l.delay) + time(l.attack) + time(l.sustain) + time(l.decay));
  }
  // A delay of 8 s with a decay of 9 s counts as 10 s; RenderLayer drops the rest.
  return std::min(length, kMaxSoundSeconds);
}

std::vector<std::pair<std::string, std::string>> LayerProblems(const SoundLayer& l) {
  std::vector<std::pair<std::string, std::string>> problems;
  auto range = [&](const char* field, float v, float lo, float hi, const char* unit = "") {
    // Written as a negated "inside" test so that NaN, which fails every comparison, is reported
    // too.
    if (!(v >= lo && v <= hi))
      problems.emplace_back(field, fmt::format("{} is outside {}..{}{}", v, lo, hi, unit));
  };
  range("delay", l.delay, 0, kMaxSoundSeconds, " s");
  range("attack", l.attack, 0, kMaxSoundSeconds, " s");
  range("sustain", l.sustain, 0, kMaxSoundSeconds, " s");
  range("decay", l.decay, 0, kMaxSoundSeconds, " s");
  range("punch", l.punch, 0, 4);
  if (l.wave == Waveform::Noise) {
    range("frequency", l.frequency, 1, kMaxNoiseRate, " Hz");
  } else {
    range("frequency", l.frequency, kMinTone, kMaxTone, " Hz");
  }
  range("slide", l.slide, -100, 100, " octaves/s");
  range("slideAcceleration", l.slideAcceleration, -1000, 1000, " octaves/s²");
  range("vibratoDepth", l.vibratoDepth, 0, 24, " semitones");
  range("vibratoRate", l.vibratoRate, 0, 1000, " Hz");
  range("dutyCycle", l.dutyCycle, 0, 1);
  range("dutySlide", l.dutySlide, -100, 100, " per second");
  range("lowPass", l.lowPass, 0, 100000, " Hz");
  range("lowPassSlide", l.lowPassSlide, -100, 100, " octaves/s");
  range("resonance", l.resonance, 0, 1);
  range("highPass", l.highPass, 0, 20000, " Hz");
  range("volume", l.volume, 0, 4);
  return problems;
}

std::vector<float> Synthesize(const SoundRecipe& recipe, int sampleRate) {
  sampleRate = std::clamp(sampleRate, 8000, 192000);
  const float length = recipe.Length();
  std::vector<float> out(
      static_cast<std::size_t>(std::lround(static_cast<double>(length) * sampleRate)), 0.0f);
  for (std::size_t i = 0; i < recipe.layers.size(); ++i) {
    // The layer index is mixed into the seed so that noise layers of one recipe differ: seed 1
    // gives 65536 for layer 0 and 65537 for layer 1.
    RenderLayer(recipe.layers[i], (static_cast<std::uint64_t>(recipe.seed) << 16) ^ i, sampleRate,
                out);
  }
  const float volume = Clamped(recipe.volume, 0, 4, 1);
  float peak = 0;
  for (float& s : out) {
    s *= volume;
    peak = std::max(peak, std::abs(s));
  }
  // Only loud clips are scaled, by one factor that keeps the layers' balance: a peak of 1.96
  // halves every sample. Quiet clips are not raised.
  if (peak > kPeak) {
    const float scale = kPeak / peak;
    for (float& s : out) s *= scale;
  }
  return out;
}

void FieldCodec<SoundLayer>::Read(const Json& j, SoundLayer& v, FieldReader& r) {
  if (!j.is_object()) return r.Error(std::string("expected an object, found ") + JsonTypeName(j));
  ReadDeclaredFields(&v, LayerFields(), j, r);
  // Each problem is reported under its own field, so one read can list several.
  for (const auto& [field, message] : LayerProblems(v)) {
    r.PushField(field);
    r.Error(message);
    r.PopField();
  }
}

Json FieldCodec<SoundLayer>::Write(const SoundLayer& v) {
  return WriteDeclaredFields(&v, LayerFields());
}

void FieldCodec<std::vector<SoundLayer>>::Read(const Json& j, std::vector<SoundLayer>& v,
                                               FieldReader& r) {
  if (!j.is_array()) return r.Error(std::string("expected an array, found ") + JsonTypeName(j));
  v.assign(j.size(), SoundLayer{});
  for (std::size_t i = 0; i < j.size(); ++i) {
    r.PushField("[" + std::to_string(i) + "]");
    FieldCodec<SoundLayer>::Read(j[i], v[i], r);
    r.PopField();
  }
  if (v.empty()) return r.Error("a sound needs at least one layer");
  float length = 0;
  // Uses the unclamped sum, unlike SoundRecipe::Length, which would hide the excess: a delay of 6
  // s and a decay of 6 s are each in range but give an error together.
  for (const SoundLayer& l : v) length = std::max(length, l.Length());
  if (length > kMaxSoundSeconds) {
    r.Error(fmt::format("the sound lasts {} s, longer than the {} s a sound may last", length,
                        kMaxSoundSeconds));
  }
}

Json FieldCodec<std::vector<SoundLayer>>::Write(const std::vector<SoundLayer>& v) {
  Json a = Json::array();
  for (const SoundLayer& l : v) a.push_back(FieldCodec<SoundLayer>::Write(l));
  return a;
}

}  // namespace ql
