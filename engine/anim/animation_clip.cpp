/*
 * Checks keyframe data and turns it into bone poses at a given time. Validate gathers every
 * problem it finds, fills in a zero length and records whether the clip is usable. After that,
 * playback time goes through LocalTime, and its result goes to Sample, which interpolates a
 * track's keys with SampleKeys. Sampling searches by bisection, so it relies on the ascending key
 * times that validation demands.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

namespace ql {
namespace {

bool Finite(const Vec4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

void CheckKeys(const std::vector<Vec4>& keys, const std::string& where,
               std::vector<std::string>& problems) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string at = where + "[" + std::to_string(i) + "]";
    // The finite test comes first because comparisons with NaN are false, so a NaN time would pass
    // both tests below.
    if (!Finite(keys[i])) {
      problems.push_back(at + ": a key holds a value that is not a finite number");
    } else if (keys[i].x < 0) {
      problems.push_back(at + ": key time " + std::to_string(keys[i].x) + " is negative");
    } else if (i > 0 && keys[i].x <= keys[i - 1].x) {
      problems.push_back(at + ": key times must increase (" + std::to_string(keys[i].x) +
                         " follows " + std::to_string(keys[i - 1].x) + ")");
    }
  }
}

Vec3 Value(const Vec4& key) {
  return {key.y, key.z, key.w};
}

// Catmull-Rom through p1..p2 with neighbours p0 and p3, for uneven key spacing.
Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t0, float t1, float t2, float t3,
                float u) {
  const float d = t2 - t1;
  // Tangents are scaled to this segment's duration: with t0, t1, t2 at 0, 1, 3 the first is (p2 -
  // p0) * 2/3, while even spacing gives the usual half. A zero span gives a zero tangent instead
  // of a division by zero.
  const Vec3 m1 = (t2 > t0) ? (p2 - p0) * (d / (t2 - t0)) : Vec3(0);
  const Vec3 m2 = (t3 > t1) ? (p3 - p1) * (d / (t3 - t1)) : Vec3(0);
  const float u2 = u * u, u3 = u2 * u;
  return (2 * u3 - 3 * u2 + 1) * p1 + (u3 - 2 * u2 + u) * m1 + (-2 * u3 + 3 * u2) * p2 +
         (u3 - u2) * m2;
}

}  // namespace

std::vector<std::string> AnimationClip::Validate() {
  std::vector<std::string> problems;
  float lastKey = 0;
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    const std::string where = "tracks[" + std::to_string(t) + "]";
    if (tracks[t].rotations.empty() && tracks[t].offsets.empty()) {
      problems.push_back(where + ": the track of bone \"" + tracks[t].bone + "\" has no keys");
    }
    CheckKeys(tracks[t].rotations, where + ".rotations", problems);
    CheckKeys(tracks[t].offsets, where + ".offsets", problems);
    for (const auto* keys : {&tracks[t].rotations, &tracks[t].offsets}) {
      // Keys ascend, so the last one holds the latest time. An infinite time must not become the
      // length.
      if (!keys->empty() && std::isfinite(keys->back().x))
        lastKey = std::max(lastKey, keys->back().x);
    }
    for (std::size_t o = 0; o < t; ++o) {
      if (tracks[o].bone == tracks[t].bone) {
        problems.push_back(where + ": bone \"" + tracks[t].bone +
                           "\" already has a track (tracks[" + std::to_string(o) + "])");
      }
    }
  }
  if (!std::isfinite(length) || length < 0) {
    problems.push_back("length: must be a positive number of seconds");
  } else if (length == 0) {
    // Has to precede the event checks, which compare against the resolved length.
    length = lastKey;
  } else if (length < lastKey) {
    problems.push_back("length: " + std::to_string(length) + " is shorter than the last key (" +
                       std::to_string(lastKey) + ")");
  }
  for (std::size_t e = 0; e < events.size(); ++e) {
    const std::string where = "events[" + std::to_string(e) + "]";
    if (events[e].operation.empty()) problems.push_back(where + ".operation: is empty");
    if (!std::isfinite(events[e].time) || events[e].time < 0 || events[e].time > length) {
      problems.push_back(where + ".time: must lie within the clip (0 to " + std::to_string(length) +
                         ")");
    }
  }
  valid_ = problems.empty();
  return problems;
}

float AnimationClip::LocalTime(double playbackTime) const {
  // Keeps fmod from a zero divisor, as when a clip's only key is at 0.
  if (length <= 0) return 0;
  if (!loop) return static_cast<float>(std::clamp(playbackTime, 0.0, static_cast<double>(length)));
  double t = std::fmod(playbackTime, static_cast<double>(length));
  // fmod keeps the sign: with length 2, time -0.5 stays -0.5 and becomes 1.5 here.
  if (t < 0) t += length;
  return static_cast<float>(t);
}

int AnimationClip::FindTrack(std::string_view bone) const {
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (tracks[i].bone == bone) return static_cast<int>(i);
  }
  return -1;
}

// Needs at least one key, which Sample checks; with none, keyAt would wrap forever in a looping
// clip.
Vec3 AnimationClip::SampleKeys(const std::vector<Vec4>& keys, float time) const {
  const std::size_t n = keys.size();
  if (n == 1) return Value(keys[0]);
  // Index of the first key after time.
  const auto it = std::upper_bound(keys.begin(), keys.end(), time,
                                   [](float t, const Vec4& k) { return t < k.x; });
  std::size_t next = static_cast<std::size_t>(it - keys.begin());
  if (next == 0 && !loop) return Value(keys[0]);
  if (next == n && !loop) return Value(keys[n - 1]);

  // Segment [a, b] in unwrapped time; looping clips close the cycle from the last key to
  // the first one a length later (and from before the first key back to the last one).
  auto keyAt = [&](long i, float& t) -> Vec3 {
    long wraps = 0;
    while (i < 0) {
      i += static_cast<long>(n);
      --wraps;
    }
    while (i >= static_cast<long>(n)) {
      i -= static_cast<long>(n);
      ++wraps;
    }
    // With length 2 and keys at 0.5 and 1.5, time 1.8 lies between 1.5 and 2.5 (u = 0.3), and time
    // 0.2 between -0.5 and 0.5 (u = 0.7).
    t = keys[static_cast<std::size_t>(i)].x + static_cast<float>(wraps) * length;
    return Value(keys[static_cast<std::size_t>(i)]);
  };
  const long b = static_cast<long>(next), a = b - 1;
  float ta, tb;
  const Vec3 pa = keyAt(a, ta), pb = keyAt(b, tb);
  const float span = tb - ta;
  // The span is zero when a looping clip has keys at both 0 and its length; u = 0 then yields the
  // earlier key.
  const float u = span > 0 ? std::clamp((time - ta) / span, 0.0f, 1.0f) : 0.0f;
  if (interpolation == KeyInterpolation::Linear) return pa + (pb - pa) * u;

  float t0, t3;
  Vec3 p0, p3;
  if (loop || a > 0) {
    p0 = keyAt(a - 1, t0);
  } else {
    // Without a neighbour the end key is doubled, which makes the tangent the plain change across
    // the segment.
    p0 = pa, t0 = ta;
  }
  if (loop || b + 1 < static_cast<long>(n)) {
    p3 = keyAt(b + 1, t3);
  } else {
    p3 = pb, t3 = tb;
  }
  return CatmullRom(p0, pa, pb, p3, t0, ta, tb, t3, u);
}

BoneSample AnimationClip::Sample(const BoneTrack& track, float time) const {
  BoneSample s;
  if (!track.rotations.empty()) {
    // Converting after interpolating keeps full turns: halfway from 0 to 720 degrees is 360, not a
    // standstill.
    s.rotation = EulerToQuat(SampleKeys(track.rotations, time));
    s.hasRotation = true;
  }
  if (!track.offsets.empty()) {
    s.offset = SampleKeys(track.offsets, time);
    s.hasOffset = true;
  }
  return s;
}

}  // namespace ql
