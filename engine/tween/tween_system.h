// TweenSystem: the tween service. It advances every tween once per frame after Update and
// the routines (OnAfterUpdate), by the frame's game time (scaled by the world's time scale)
// or real time on request, times the tween's own scale. A tween made during a frame starts
// advancing on the next one, so a tween made at game time T is at T + x after x seconds.
//
// Guarantees: tweens advance in creation order; callbacks may create, kill or pause any
// tween (their own included); a destroyed target stops its tween without callbacks.
// Does not: interpolate physics bodies (move kinematic bodies through their own API), or
// blend two tweens on one value (the later one wins each frame).
// Cost: one virtual-free step per running tween per frame; shakes and paths precompute
// their points when they start.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace ql {

class FadeGroup;
class UiGraphic;
class UiImage;

class TweenSystem : public WorldService {
 public:
  explicit TweenSystem(World& world);
  ~TweenSystem() override;

  // Transforms: world or local position, along local waypoints (a straight line from point to
  // point at even speed), world or local rotation by the shortest way, turning the forward
  // axis to look at a point, local scale.
  Tween Move(Transform& target, const Vec3& to, float duration);
  Tween MoveLocal(Transform& target, const Vec3& to, float duration);
  Tween MoveLocalPath(Transform& target, std::vector<Vec3> waypoints, float duration);
  Tween Rotate(Transform& target, const Quat& to, float duration);
  Tween RotateLocal(Transform& target, const Quat& to, float duration);
  Tween LookAt(Transform& target, const Vec3& point, float duration, const Vec3& up = kUp);
  Tween Scale(Transform& target, const Vec3& to, float duration);
  // Shakes the local position around where it is at the start: vibrato moves per second,
  // each up to strength units, turning by up to randomness degrees from straight back
  // (0: back and forth on one line), shrinking to nothing at the end with fadeOut. Ends
  // where it started.
  Tween ShakePosition(Transform& target, float duration, float strength, int vibrato = 10, float randomness = 90,
                      bool fadeOut = true);

  // Interface values.
  Tween Fade(FadeGroup& group, float to, float duration);
  Tween Fade(UiGraphic& graphic, float to, float duration);
  Tween Fill(UiImage& image, float to, float duration);

  // Any float, through a setter; owner (optional) stops it when destroyed.
  Tween Value(float from, float to, float duration, std::function<void(float)> setter,
              const Referenceable* owner = nullptr);

  Sequence NewSequence();

  // Kills the tweens made on this object's transform or its components, and the sequences
  // holding such a tween (the whole sequence goes). Returns how many top-level tweens died.
  int KillTweensOf(const SceneObject& object, bool complete = false);
  void KillAll(bool complete = false);
  // Tweens still active at the top level (sequences count once).
  int ActiveCount() const;

  void OnAfterUpdate(World& world) override;

 private:
  std::shared_ptr<detail::TweenState> Make(float duration, const SceneObject* target);

  World& world_;
  std::vector<std::shared_ptr<detail::TweenState>> tweens_;
  int walking_ = 0;
};

}  // namespace ql
