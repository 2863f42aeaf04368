// AnimationClip: keyframed local rotations (Euler degrees) and position offsets of named
// bones, sampled at any time, plus timed events.
//
// Guarantees: keys are interpolated exactly as written (Euler values, no wrapping, so a turn
// past 360 is written as 370, not 10); a looping clip runs from its last key back to its
// first, so a cycle needs no closing key; a clip that does not loop holds its last pose.
// Offsets are added to the bone's rest position; they are written for a rig 18 units tall
// and the state machine scales them to its own rig (its `offsetScale`).
// Does not: blend, retarget, or know which object it plays on (AnimationStateMachine does).
// Cost: sampling one track is a binary search over its keys and one Euler-to-quaternion
// conversion; Validate() must have succeeded once before sampling (the loader and the state
// machine call it).
#pragma once

#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/math.h"

namespace ql {

enum class KeyInterpolation { Linear, Smooth };
template <>
struct EnumNames<KeyInterpolation> {
  static constexpr std::pair<KeyInterpolation, const char*> kEntries[] = {
      {KeyInterpolation::Linear, "Linear"}, {KeyInterpolation::Smooth, "Smooth"}};
};

// One bone's keys. Each key is [time, x, y, z]: Euler degrees for rotations, world units
// (before the state's offset scale) for offsets. Keys are in ascending time.
struct BoneTrack {
  std::string bone;  // object name under the animated object; "" is the animated object itself
  std::vector<Vec4> rotations;
  std::vector<Vec4> offsets;

  static void DeclareFields(FieldList<BoneTrack>& f) {
    f.Add("bone", &BoneTrack::bone)
        .Add("rotations", &BoneTrack::rotations)
        .Add("offsets", &BoneTrack::offsets);
  }
};

// Calls the named operation on the animated object's receivers when playback passes time.
struct ClipEvent {
  float time = 0;
  std::string operation;

  static void DeclareFields(FieldList<ClipEvent>& f) {
    f.Add("time", &ClipEvent::time).Range(0, 3600).Add("operation", &ClipEvent::operation);
  }
};

struct BoneSample {
  Quat rotation{1, 0, 0, 0};
  Vec3 offset{0};
  bool hasRotation = false;
  bool hasOffset = false;
};

class AnimationClip {
 public:
  // Seconds; 0 means "the time of the last key".
  float length = 0;
  bool loop = true;
  KeyInterpolation interpolation = KeyInterpolation::Linear;
  std::vector<BoneTrack> tracks;
  std::vector<ClipEvent> events;
  std::string sourceFile;  // the data file it was read from (set by the loader), for messages

  static void DeclareFields(FieldList<AnimationClip>& f) {
    f.Add("length", &AnimationClip::length)
        .Add("loop", &AnimationClip::loop)
        .Add("interpolation", &AnimationClip::interpolation)
        .Add("tracks", &AnimationClip::tracks)
        .Add("events", &AnimationClip::events);
  }

  // Checks the data and fixes the length. Returns one message per problem, each naming the
  // field ("tracks[2].rotations[1]: ..."); an empty list means the clip is usable.
  std::vector<std::string> Validate();
  bool IsValid() const { return valid_; }

  float Length() const { return length; }
  // Samples one track at a clip time (already wrapped or clamped by the caller).
  BoneSample Sample(const BoneTrack& track, float time) const;
  // Wraps (looping) or clamps (not looping) any playback time into [0, length].
  float LocalTime(double playbackTime) const;
  int FindTrack(std::string_view bone) const;

 private:
  Vec3 SampleKeys(const std::vector<Vec4>& keys, float time) const;
  bool valid_ = false;
};

}  // namespace ql
