/*
 * Checks the synthesiser by measuring what it produces instead of comparing stored samples. The
 * tests build recipes in code, render them, and reduce the samples to a loudness (Rms), a pitch
 * (counted zero crossings) or a brightness, which are then held against values derived from the
 * recipe. The default sounds are checked as a set first, then waveforms, pitch changes, envelope,
 * filters and limits one by one. Literal sample positions assume 44100 samples per second, so 4410
 * is a tenth of a second and 441 is 10 ms; a different kAudioSampleRate would invalidate them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/default_sounds.h"
#include "engine/audio/sound_clip.h"

namespace ql::test {
namespace {

constexpr float kRate = kAudioSampleRate;

// Root mean square over [from, to). The end is cut to the sample count, so the default means "to
// the end", and an empty range gives 0 instead of dividing by zero.
double Rms(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  if (to <= from) return 0;
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// Upward zero crossings per second between two times: the pitch of a plain tone.
double Pitch(const std::vector<float>& s, double from, double to) {
  // Each cycle rises through zero once. A 440 Hz tone between 0.1 and 0.9 s gives about 352
  // crossings, and 352 / 0.8 = 440. One crossing more or less shifts the result by 1 / (to -
  // from), so short windows are coarse and need wider tolerances.
  const auto a = static_cast<std::size_t>(from * kRate), b = static_cast<std::size_t>(to * kRate);
  int crossings = 0;
  for (std::size_t i = a + 1; i < b; ++i) crossings += s[i - 1] < 0 && s[i] >= 0;
  return crossings / (to - from);
}

// Everything but the layer is fixed, so two results differ through their layers alone.
SoundRecipe OneLayer(SoundLayer layer) {
  return {"test", {layer}, 1, 7};
}

TEST(DefaultSounds, EverySoundTheGameNamesIsThereUnderItsExactName) {
  const std::vector<std::string> expected = {
      "Explosion",  "Release",    "Glass",      "ArrowShot",           "ArrowHit", "ArrowWallHit",
      "CrateBreak", "GlassBreak", "ChainBreak", "FrostCharacterBreak", "Woosh"};
  std::vector<std::string> names;
  for (const SoundRecipe& r : DefaultSoundRecipes()) names.push_back(r.name);
  // Compares whole lists, so an extra sound or a changed order fails as well as a missing name.
  EXPECT_EQ(names, expected);
}

TEST(DefaultSounds, EveryClipIsShortAudibleInRangeAndExactlyItsStatedLength) {
  for (const SoundRecipe& recipe : DefaultSoundRecipes()) {
    SCOPED_TRACE(recipe.name);
    for (const SoundLayer& layer : recipe.layers) EXPECT_TRUE(LayerProblems(layer).empty());
    const SoundClip clip(recipe);
    const std::vector<float>& s = clip.Samples();
    EXPECT_EQ(s.size(), static_cast<std::size_t>(std::lround(recipe.Length() * kRate)));
    EXPECT_NEAR(clip.Duration(), recipe.Length(), 1.0 / kRate);
    EXPECT_GT(recipe.Length(), 0.1f);
    EXPECT_LT(recipe.Length(), 1.5f) << "a one-shot effect, not a tune";
    EXPECT_GT(Rms(s), 0.05) << "audible";
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    EXPECT_GE(*lo, -1.0f);
    EXPECT_LE(*hi, 1.0f);
    // Takes the larger of the two sides, since a waveform need not swing equally far up and down.
    EXPECT_GT(std::max(-*lo, *hi), 0.3f);
    // Starts at once (no leading silence a hit would lag behind) and ends in silence.
    EXPECT_GT(Rms(s, 0, 441), 0.02);
    // The subtraction cannot wrap below zero for a sound of the length required above: more than
    // 0.1 s is over 4410 samples.
    EXPECT_LT(Rms(s, s.size() - 441), 0.01);
  }
}

TEST(DefaultSounds, TheWooshSoundsInTheTenthOfASecondTheBowLetsItPlay) {
  const SoundBank bank = DefaultSoundBank();
  const auto woosh = bank.Clip("Woosh");
  ASSERT_TRUE(woosh);
  const auto& s = woosh->Samples();
  // The first tenth of a second must carry at least 80% of the loudness of the whole clip, so a
  // slow swell would fail here.
  EXPECT_GT(Rms(s, 0, 4410), 0.8 * Rms(s));
  EXPECT_EQ(bank.Clip("Woosh"), woosh) << "made once, then shared";
  EXPECT_EQ(bank.Clip("Trumpet"), nullptr);
}

TEST(Synthesis, IsTheSameEveryTimeForTheSameSeedAndDiffersForAnother) {
  SoundRecipe recipe = DefaultSoundRecipes().front();
  EXPECT_EQ(Synthesize(recipe), Synthesize(recipe));
  const auto first = Synthesize(recipe);
  recipe.seed += 1;
  // Relies on the first default recipe having a part that depends on the seed; a recipe of plain
  // tones put first could make this fail.
  EXPECT_NE(Synthesize(recipe), first);
}

struct WaveCase {
  Waveform wave;
  float frequency;
  float duty = 0.5f;
};

TEST(Synthesis, EveryToneWaveformSoundsAtItsFrequency) {
  const WaveCase cases[] = {{Waveform::Square, 440},      {Waveform::Saw, 440},
                            {Waveform::Sine, 440},        {Waveform::Triangle, 440},
                            {Waveform::Sine, 55},         {Waveform::Square, 3000},
                            {Waveform::Square, 440, 0.2f}};
  for (const WaveCase& c : cases) {
    SCOPED_TRACE(std::string(EnumName(c.wave)) + " " + std::to_string(c.frequency));
    // With no attack or decay the tone holds one level for exactly a second, and the measured
    // window stays clear of both ends.
    const auto s = Synthesize(OneLayer({.wave = c.wave,
                                        .attack = 0,
                                        .sustain = 1,
                                        .decay = 0,
                                        .frequency = c.frequency,
                                        .dutyCycle = c.duty}));
    // The 1% allows for real pitch error, while the extra 2 Hz covers the counting: one crossing
    // in 0.8 s is 1.25 Hz, more than 1% of the 55 Hz case.
    EXPECT_NEAR(Pitch(s, 0.1, 0.9), c.frequency, c.frequency * 0.01 + 2);
    // No DC offset, whatever the duty cycle: a mean far from 0 thumps at the start.
    double mean = 0;
    // The narrow square is the telling case: high for 0.2 of the time and low for 0.8, an
    // uncorrected wave would average 0.2 - 0.8 = -0.6.
    for (float v : s) mean += v;
    EXPECT_NEAR(mean / static_cast<double>(s.size()), 0, 0.02);
  }
}

TEST(Synthesis, PitchSlidesInOctavesPerSecondAndVibratoWobblesAroundThePitch) {
  const auto up = Synthesize(OneLayer({.wave = Waveform::Sine,
                                       .attack = 0,
                                       .sustain = 1,
                                       .decay = 0,
                                       .frequency = 400,
                                       .slide = 1}));
  // One octave per second puts the pitch at about 566 Hz after 0.5 s and 746 Hz after 0.9 s. In a
  // window of 0.1 s one crossing counts for 10 Hz, hence the wide tolerances.
  EXPECT_NEAR(Pitch(up, 0.45, 0.55), 400 * std::exp2(0.5), 15);
  EXPECT_NEAR(Pitch(up, 0.85, 0.95), 400 * std::exp2(0.9), 25);

  const auto vibrato = Synthesize(OneLayer({.wave = Waveform::Sine,
                                            .attack = 0,
                                            .sustain = 1,
                                            .decay = 0,
                                            .frequency = 400,
                                            .vibratoDepth = 12,
                                            .vibratoRate = 1}));
  // The mean of 2^sin over a period is about 1.124.
  EXPECT_NEAR(Pitch(vibrato, 0, 1), 400 * 1.124, 20) << "swings an octave either way";
  // With a depth of 12 semitones at one swing per second, the pitch peaks at 800 Hz at 0.25 s and
  // bottoms out at 200 Hz at 0.75 s. The bounds leave room for the average over the window and for
  // coarse counting.
  EXPECT_GT(Pitch(vibrato, 0.2, 0.3), 650) << "a quarter period in: near an octave up";
  EXPECT_LT(Pitch(vibrato, 0.7, 0.8), 250) << "three quarters in: near an octave down";
}

TEST(Synthesis, EnvelopeStartsAfterTheDelayRisesHoldsAndFallsToSilence) {
  const SoundLayer layer{.wave = Waveform::Square,
                         .delay = 0.1f,
                         .attack = 0.1f,
                         .sustain = 0.2f,
                         .decay = 0.2f,
                         .frequency = 200};
  // In samples: silence up to 4410, attack to 8820, sustain to 17640, decay to 26460. The windows
  // below are cut from these stretches and must move if the layer's times change.
  const auto s = Synthesize(OneLayer(layer));
  ASSERT_EQ(s.size(), static_cast<std::size_t>(0.6f * kRate));
  EXPECT_EQ(Rms(s, 0, 4410), 0.0) << "silent for exactly the delay";
  EXPECT_GT(std::abs(s[4411]) + std::abs(s[4412]), 0.0f);
  // The first half of the attack, a stretch well inside the sustain, and about the last 56 ms of
  // the decay.
  const double rising = Rms(s, 4410, 6615), held = Rms(s, 9000, 12000),
               falling = Rms(s, 24000, 26460);
  EXPECT_LT(rising, held);
  EXPECT_NEAR(Rms(s, 9000, 10000), Rms(s, 11000, 12000), 0.02) << "the sustain holds its level";
  EXPECT_LT(falling, 0.2 * held);

  SoundLayer punched = layer;
  punched.punch = 1;
  const auto p = Synthesize(OneLayer(punched));
  // Compares the first samples of the sustain with its last ones, so the extra level must die away
  // while the sustain lasts.
  EXPECT_GT(Rms(p, 8820, 9500), 1.5 * Rms(p, 16500, 17600))
      << "punch is loudest where the sustain begins";
}

TEST(Synthesis, LowPassDarkensNoiseAndHighPassTakesAwayTheLows) {
  const SoundLayer noise{
      .wave = Waveform::Noise, .attack = 0, .sustain = 0.5f, .decay = 0, .frequency = 44100};
  // Mean step between samples against the level: large for bright sound, small for dark.
  auto brightness = [](const std::vector<float>& s) {
    double d = 0;
    for (std::size_t i = 1; i < s.size(); ++i) d += std::abs(s[i] - s[i - 1]);
    // Dividing by the loudness makes the figure independent of volume: doubling every sample
    // doubles both the steps and the Rms. Without this, a filter that merely made the noise
    // quieter would pass as darkening it.
    return d / Rms(s) / static_cast<double>(s.size());
  };
  SoundLayer dark = noise;
  dark.lowPass = 500;
  EXPECT_LT(brightness(Synthesize(OneLayer(dark))), 0.2 * brightness(Synthesize(OneLayer(noise))));

  SoundLayer ringing = dark;
  ringing.resonance = 1;  // at full resonance the filter must still not blow up
  const auto r = Synthesize(OneLayer(ringing));
  EXPECT_TRUE(std::all_of(r.begin(), r.end(),
                          [](float v) { return std::isfinite(v) && std::abs(v) <= 1; }));

  // Level kept by a 2 kHz high-pass; quiet enough that no peak scaling hides the loss.
  auto through = [](float frequency) {
    const SoundLayer reference{.wave = Waveform::Sine,
                               .attack = 0,
                               .sustain = 0.5f,
                               .decay = 0,
                               .frequency = frequency,
                               .volume = 0.5f};
    SoundLayer probe = reference;
    probe.highPass = 2000;
    const auto both = Synthesize({"hp", {probe}, 1, 1});
    const auto plain = Synthesize({"hp", {reference}, 1, 1});
    // Leaves out the first 2000 samples, about 45 ms, so that the filter's response to the sudden
    // start does not count. Dividing by the unfiltered tone turns the result into the share of the
    // level that is kept.
    return Rms(both, 2000) / Rms(plain, 2000);
  };
  EXPECT_LT(through(100), 0.1) << "a low hum is taken out";
  EXPECT_GT(through(8000), 0.85) << "the highs pass";
}

TEST(Synthesis, ALoudRecipeIsScaledIntoRangeAndAbsurdValuesBuiltInCodeAreClamped) {
  // Three identical layers at volume 4 add up peak on peak, far past full scale. The result must
  // come down to 0.98 or less, yet stay above 0.9 so that a loud recipe remains loud.
  SoundLayer loud{.wave = Waveform::Square,
                  .attack = 0,
                  .sustain = 0.2f,
                  .decay = 0,
                  .frequency = 100,
                  .volume = 4};
  const auto s = Synthesize({"loud", {loud, loud, loud}, 4, 1});
  // The comparison goes by magnitude, so the element found may be negative; the outer abs turns it
  // into the peak.
  const float peak = std::abs(*std::max_element(
      s.begin(), s.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }));
  EXPECT_LE(peak, 0.98f);
  EXPECT_GT(peak, 0.9f);

  const SoundLayer absurd{.wave = Waveform::Saw,
                          .attack = NAN,
                          .sustain = 1e9f,
                          .decay = -3,
                          .frequency = -50,
                          .slide = 1e30f,
                          .dutyCycle = 7,
                          .lowPass = -1,
                          .volume = NAN};
  const auto a = Synthesize({"absurd", {absurd}, NAN, 1});
  EXPECT_EQ(a.size(), static_cast<std::size_t>(kMaxSoundSeconds * kRate))
      << "never longer than a sound may be";
  EXPECT_TRUE(std::all_of(a.begin(), a.end(),
                          [](float v) { return std::isfinite(v) && std::abs(v) <= 1; }));
  // Synthesize copes with such a layer, but LayerProblems must still report it: clamping does not
  // make the values acceptable.
  EXPECT_FALSE(LayerProblems(absurd).empty());
}

TEST(Synthesis, LayerProblemsNameEachFieldOutOfRange) {
  SoundLayer bad{
      .wave = Waveform::Sine, .sustain = -1, .frequency = 5, .dutyCycle = 1.5f, .resonance = -0.1f};
  std::vector<std::string> fields;
  for (const auto& [field, message] : LayerProblems(bad)) fields.push_back(field);
  // The order counts too: problems are expected in the order in which the layer's initialiser
  // lists its fields.
  EXPECT_EQ(fields, (std::vector<std::string>{"sustain", "frequency", "dutyCycle", "resonance"}));
  bad.wave = Waveform::Noise;  // noise takes slow rates: a rumble
  fields.clear();
  for (const auto& [field, message] : LayerProblems(bad)) fields.push_back(field);
  // The same 5 that is too low for a sine is accepted for noise, so frequency alone drops out of
  // the list; the other three do not depend on the waveform.
  EXPECT_EQ(fields, (std::vector<std::string>{"sustain", "dutyCycle", "resonance"}));
}

}  // namespace
}  // namespace ql::test
