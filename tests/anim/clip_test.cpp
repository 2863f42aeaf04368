/*
 * Checks how an AnimationClip turns a time into a bone pose and how it reports bad data. The
 * sampling test builds one small clip in several variants, maps each time through LocalTime and
 * then samples the track, which is the order a caller has to follow. The validation test starts
 * from a valid clip, breaks one thing per case and looks at the first problem reported.
 */
#include <gtest/gtest.h>

#include "engine/anim/animation_clip.h"

namespace ql {
namespace {

// Euler angles may come back in the range 0 to 360, so the upper half is folded to negative: 340
// becomes -20, which can be compared with the keys.
float Pitch(const BoneSample& s) {
  float x = QuatToEuler(s.rotation).x;
  return x > 180 ? x - 360 : x;
}

// A length of 0 leaves the clip to take its length from the last key, here 2.
AnimationClip Clip(bool loop, KeyInterpolation interpolation, float length = 0) {
  AnimationClip clip;
  clip.loop = loop;
  clip.interpolation = interpolation;
  clip.length = length;
  // Pitch 0 at 0, 40 at 1, -20 at 2; offsets rise by one unit.
  clip.tracks.push_back(
      {"Bone", {{0, 0, 0, 0}, {1, 40, 0, 0}, {2, -20, 0, 0}}, {{0, 0, 0, 0}, {2, 0, 2, 0}}});
  EXPECT_TRUE(clip.Validate().empty());
  return clip;
}

TEST(AnimationClip, SamplesKeysAsWrittenWrappingOrHolding) {
  struct Case {
    const char* what;
    bool loop;
    KeyInterpolation interpolation;
    float length;
    double time;
    float pitch;
  };
  // Worked values: with length 2, time 2.5 wraps to 0.5, halfway from 0 to 40, so 20. With length
  // 3, time 2.5 is halfway from -20 back to 0, so -10. For the smooth case the slope is 40 at the
  // first key and (-20 - 0) / 2 = -10 at the second, giving 20 + (40 + 10) / 8 = 26.25.
  const Case cases[] = {
      {"on a key", false, KeyInterpolation::Linear, 0, 1.0, 40},
      {"linear between keys", false, KeyInterpolation::Linear, 0, 0.5, 20},
      {"held after the end", false, KeyInterpolation::Linear, 0, 7.0, -20},
      {"held before the start", false, KeyInterpolation::Linear, 0, -1.0, 0},
      {"a loop wraps past its length", true, KeyInterpolation::Linear, 0, 2.5, 20},
      // Length 3: from the last key (2, -20) back to the first one a length later (3, 0).
      {"a loop closes from the last key to the first", true, KeyInterpolation::Linear, 3, 2.5, -10},
      {"smooth passes through its keys", false, KeyInterpolation::Smooth, 0, 1.0, 40},
      // Catmull-Rom: leaves the first key toward the second and arrives slowing for the fall.
      {"smooth eases through the keys", false, KeyInterpolation::Smooth, 0, 0.5, 26.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnimationClip clip = Clip(c.loop, c.interpolation, c.length);
    const BoneSample s = clip.Sample(clip.tracks[0], clip.LocalTime(c.time));
    ASSERT_TRUE(s.hasRotation);
    EXPECT_NEAR(Pitch(s), c.pitch, 0.05f);
  }
  AnimationClip clip = Clip(false, KeyInterpolation::Linear);
  EXPECT_FLOAT_EQ(clip.Length(), 2);  // taken from the last key
  // The offset track has no key at 1, so this is halfway between 0 and 2, independent of the
  // rotation keys.
  EXPECT_NEAR(clip.Sample(clip.tracks[0], 1).offset.y, 1, 1e-5);
}

TEST(AnimationClip, ValidationNamesTheFaultyField) {
  struct Case {
    const char* what;
    std::function<void(AnimationClip&)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"keys out of order",
       [](AnimationClip& c) {
         c.tracks[0].rotations = {{1, 0, 0, 0}, {0.5f, 0, 0, 0}};
       },
       "tracks[0].rotations[1]: key times must increase"},
      {"negative time",
       [](AnimationClip& c) {
         c.tracks[0].offsets = {{-1, 0, 0, 0}};
       },
       "tracks[0].offsets[0]: key time"},
      {"empty track",
       [](AnimationClip& c) {
         c.tracks.push_back({"Other", {}, {}});
       },
       "tracks[1]: the track of bone \"Other\" has no keys"},
      {"two tracks for one bone", [](AnimationClip& c) { c.tracks.push_back(c.tracks[0]); },
       "tracks[1]: bone \"Bone\" already has a track"},
      {"length shorter than keys", [](AnimationClip& c) { c.length = 1; },
       "length: 1.000000 is shorter"},
      {"event outside the clip",
       [](AnimationClip& c) {
         c.events.push_back({5, "Shoot"});
       },
       "events[0].time: must lie within the clip"},
      {"event without operation",
       [](AnimationClip& c) {
         c.events.push_back({0.5f, ""});
       },
       "events[0].operation: is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnimationClip clip;
    // The keys end at 2, which sets the limits for the cases below: a length of 1 is too short, an
    // event at 5 lies outside, and one at 0.5 is inside, so only its empty operation is wrong.
    clip.tracks.push_back({"Bone", {{0, 0, 0, 0}, {2, 10, 0, 0}}, {}});
    c.spoil(clip);
    const auto problems = clip.Validate();
    ASSERT_FALSE(problems.empty());
    // The expected text may stand anywhere in the message, so the cases give only the part that
    // matters.
    EXPECT_NE(problems[0].find(c.message), std::string::npos) << problems[0];
    EXPECT_FALSE(clip.IsValid());
  }
}

}  // namespace
}  // namespace ql
