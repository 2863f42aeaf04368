// RotateSequence: turns its object through a list of local orientations, one step after the
// other, endlessly (a swinging sign, the tutorial hand's wrist). Slowed to a fifth while a
// finger is down; paused when its parent is named in "stop animations" bindings.
#pragma once

#include <any>
#include <vector>

#include "engine/core/world.h"
#include "engine/tween/ease.h"
#include "game/progression/finger_slowed_sequence.h"

namespace ql {

class RotateSequence : public Component {
 public:
  std::vector<Vec3> rotations;  // Euler angles, degrees
  Ease ease = Ease::Linear;
  float stepTime = 1;

  void OnEnable() override { slowed_.Listen(GetWorld()); }
  void OnDisable() override { slowed_.StopListening(GetWorld()); }
  void Start() override {
    TweenSystem* tweens = GetWorld().Service<TweenSystem>();
    if (!tweens) return;
    Sequence& sequence = slowed_.sequence;
    sequence = tweens->NewSequence();
    for (const Vec3& angles : rotations) {
      Tween step = tweens->RotateLocal(GetTransform(), EulerToQuat(angles), stepTime);
      step.SetEase(ease);
      sequence.Append(step);
    }
    sequence.SetLoops(1000).SetOwner(*this);
  }

  void Pause() { slowed_.sequence.Pause(); }
  // Bound in data to an event whose payload is a scene object: stops when that is the parent.
  void OnStopAnimationsInTrampoline(const std::any& data) {
    const SceneObject* const* object = std::any_cast<SceneObject*>(&data);
    const Transform* parent = GetTransform().Parent();
    if (object && *object && parent && &(*object)->GetTransform() == parent) Pause();
  }
  const Sequence& GetSequence() const { return slowed_.sequence; }

  static void DeclareFields(FieldList<RotateSequence>& f) {
    f.Add("rotations", &RotateSequence::rotations)
        .Add("ease", &RotateSequence::ease)
        .Add("stepTime", &RotateSequence::stepTime)
        .Range(0, 60);
  }

 private:
  FingerSlowedSequence slowed_;
};

}  // namespace ql
