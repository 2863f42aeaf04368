/*
 * Checks the mixer sample by sample, with no audio device involved. The tests hand it raw sample
 * buffers, pull frames out through Mixed or skip them with Advance, and compare the output, the
 * playing state and the positions with values worked out by hand. The buffers are local vectors
 * declared in each test, and they outlive the mixing that reads them. Most of the checks hinge on
 * exact frame counts, so the lengths in a test belong together.
 */
#include "engine/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ql::test {
namespace {

std::vector<float> Constant(std::size_t frames, float level) {
  return std::vector<float>(frames, level);
}

// A sine at full scale: what a loud synthesised clip looks like to the mixer.
std::vector<float> Sine(std::size_t frames, float frequency, float level) {
  std::vector<float> s(frames);
  for (std::size_t i = 0; i < frames; ++i)
    s[i] = level * std::sin(6.2831853f * frequency * static_cast<float>(i) / 44100);
  return s;
}

std::vector<float> Mixed(Mixer& mixer, std::size_t frames) {
  std::vector<float> out(frames);
  mixer.Mix(out.data(), frames);
  return out;
}

TEST(Mixer, OneQuietClipPassesUntouchedAndItsVoiceEndsExactlyAtItsLastFrame) {
  Mixer mixer;
  const auto clip = Sine(1000, 440, 0.7f);
  const auto voice = mixer.Play(clip.data(), clip.size(), 1, 0);
  ASSERT_TRUE(mixer.IsPlaying(voice));
  // One frame short of the clip's 1000, so the voice must still be alive. The next call then gets
  // the last sample in tail[0] and silence from tail[1] on. The exact comparison relies on the 0.7
  // peak staying clear of the limiter's bend.
  const auto out = Mixed(mixer, 999);
  EXPECT_EQ(std::vector<float>(clip.begin(), clip.begin() + 999), out);
  EXPECT_TRUE(mixer.IsPlaying(voice));
  EXPECT_EQ(mixer.Position(voice), 999u);
  const auto tail = Mixed(mixer, 10);
  EXPECT_EQ(tail[0], clip[999]);
  EXPECT_EQ(tail[1], 0.0f);
  EXPECT_FALSE(mixer.IsPlaying(voice));
  EXPECT_EQ(mixer.Position(voice), 0u);
  EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(Mixer, OverlappingLoudClipsAreLimitedInsideFullScaleAndStillLouderThanOne) {
  Mixer mixer;
  const auto a = Sine(4410, 440, 0.98f), b = Sine(4410, 660, 0.98f);
  mixer.Play(a.data(), a.size(), 1, 0);
  Mixed(mixer, 1000);  // b starts 1000 frames into a: they overlap
  mixer.Play(b.data(), b.size(), 1, 0);
  const auto out = Mixed(mixer, 4000);
  float peak = 0;
  for (float v : out) {
    ASSERT_TRUE(std::isfinite(v));
    ASSERT_LE(std::abs(v), 1.0f);
    peak = std::max(peak, std::abs(v));
  }
  EXPECT_GT(peak, 0.98f) << "the overlap is louder than either clip alone";
  // Where the sum stays under the knee, nothing is bent.
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The unlimited sum, rebuilt by hand. Since a was already 1000 frames in, it adds to the first
    // 3410 output frames and then counts as 0; b has 4410 frames, so 4000 never run past its end.
    const float sum = (1000 + i < a.size() ? a[1000 + i] : 0.0f) + b[i];
    if (std::abs(sum) < Mixer::kLimiterKnee) {
      ASSERT_FLOAT_EQ(out[i], sum);
    }
  }
}

TEST(Mixer, TheLimiterIsOddMonotonicContinuousAndNeverReachesPastFullScale) {
  // Kept in ascending order, because each output is compared with the one before it to show that
  // the curve never falls.
  const float inputs[] = {0, 0.3f, Mixer::kLimiterKnee, 0.76f, 0.9f, 1, 1.5f, 3, 16, 1e6f};
  float last = -1;
  for (float x : inputs) {
    SCOPED_TRACE(x);
    const float y = Mixer::Limit(x);
    EXPECT_EQ(Mixer::Limit(-x), -y);
    EXPECT_GE(y, last);
    EXPECT_LE(y, 1.0f);
    EXPECT_LE(y, x);
    last = y;
  }
  EXPECT_NEAR(Mixer::Limit(Mixer::kLimiterKnee + 1e-4f), Mixer::kLimiterKnee + 1e-4f, 1e-6f)
      << "no step at the knee";
  EXPECT_GT(Mixer::Limit(1), 0.9f) << "a full-scale peak keeps most of its level";
}

TEST(Mixer, StopFadesOutWithoutAClickButReadsAsStoppedAtOnce) {
  Mixer mixer;
  const auto clip = Constant(10000, 0.5f);
  const auto voice = mixer.Play(clip.data(), clip.size(), 1, 42);
  Mixed(mixer, 100);
  mixer.Stop(voice);
  EXPECT_FALSE(mixer.IsPlaying(voice));
  EXPECT_FALSE(mixer.IsOwnerPlaying(42));
  EXPECT_EQ(mixer.ActiveVoices(), 1) << "still fading";
  const auto out = Mixed(mixer, Mixer::kStopFadeFrames + 10);
  EXPECT_NEAR(out[0], 0.5f, 0.01f);
  // The clip is constant, so every change in the output is the fade itself. A drop under 0.01 per
  // frame rules out a sudden cut: coming down from 0.5 needs more than 50 frames at that rate.
  for (int i = 1; i < Mixer::kStopFadeFrames; ++i) {
    ASSERT_LE(out[static_cast<std::size_t>(i)], out[static_cast<std::size_t>(i - 1)]);
    ASSERT_LT(out[static_cast<std::size_t>(i - 1)] - out[static_cast<std::size_t>(i)], 0.01f);
  }
  EXPECT_EQ(out[Mixer::kStopFadeFrames], 0.0f);
  EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(Mixer, OwnersGroupVoicesAndStoppingOneOwnerLeavesTheOthers) {
  Mixer mixer;
  const auto clip = Constant(1000, 0.1f);
  mixer.Play(clip.data(), clip.size(), 1, 1);
  mixer.Play(clip.data(), clip.size(), 1, 1);
  const auto other = mixer.Play(clip.data(), clip.size(), 1, 2);
  EXPECT_TRUE(mixer.IsOwnerPlaying(1));
  mixer.StopOwner(1);
  EXPECT_FALSE(mixer.IsOwnerPlaying(1));
  EXPECT_TRUE(mixer.IsPlaying(other));
  EXPECT_FALSE(mixer.IsOwnerPlaying(0)) << "owner 0 means no owner";
}

TEST(Mixer, WhenEveryVoiceIsBusyTheLongestPlayingIsTakenAndItsOldHandleGoesDead) {
  Mixer mixer;
  const auto clip = Constant(100000, 0.01f);
  std::vector<Mixer::Voice> voices;
  for (int i = 0; i < Mixer::kVoiceCount; ++i) {
    voices.push_back(mixer.Play(clip.data(), clip.size(), 1, 0));
    // Advancing after each start gives every voice a different age. At the end the first has
    // played 10 * kVoiceCount frames and the last just 10, so the one to be taken is unambiguous.
    mixer.Advance(10);
  }
  const auto newest = mixer.Play(clip.data(), clip.size(), 1, 0);
  ASSERT_TRUE(newest.Valid());
  // Old and new handle share an index, so the index alone cannot tell them apart; the checks below
  // prove that the handle carries more than that.
  EXPECT_EQ(newest.index, voices[0].index);
  EXPECT_FALSE(mixer.IsPlaying(voices[0]))
      << "the reused voice's old handle must not see the new sound";
  EXPECT_EQ(mixer.Position(voices[0]), 0u);
  for (int i = 1; i < Mixer::kVoiceCount; ++i)
    EXPECT_TRUE(mixer.IsPlaying(voices[static_cast<std::size_t>(i)]));
  EXPECT_EQ(mixer.ActiveVoices(), Mixer::kVoiceCount);
}

TEST(Mixer, AdvanceKeepsTimeLikeMixingAndEmptyClipsPlayNothing) {
  Mixer a, b;
  const auto clip = Constant(5000, 0.2f);
  const auto va = a.Play(clip.data(), clip.size(), 1, 0),
             vb = b.Play(clip.data(), clip.size(), 1, 0);
  a.Advance(1234);
  Mixed(b, 1234);
  EXPECT_EQ(a.Position(va), b.Position(vb));
  // The voice has 3766 of its 5000 frames left, so this runs well past the end and must finish it.
  a.Advance(10000);
  EXPECT_FALSE(a.IsPlaying(va));
  EXPECT_FALSE(a.Play(clip.data(), 0, 1, 0).Valid());
  EXPECT_FALSE(a.Play(nullptr, 10, 1, 0).Valid());
}

TEST(Mixer, MasterVolumeScalesBeforeTheLimiterAndRejectsNonsense) {
  Mixer mixer;
  const auto clip = Constant(100, 0.5f);
  mixer.SetMasterVolume(0.5f);
  mixer.Play(clip.data(), clip.size(), 1, 0);
  EXPECT_FLOAT_EQ(Mixed(mixer, 1)[0], 0.25f);
  // The volume was 0.5 before, so reading 1 afterwards shows that NaN falls back to full volume
  // and does not keep the last good value.
  mixer.SetMasterVolume(NAN);
  EXPECT_EQ(mixer.MasterVolume(), 1.0f);
  mixer.SetMasterVolume(5);
  EXPECT_EQ(mixer.MasterVolume(), 1.0f);
}

}  // namespace
}  // namespace ql::test
