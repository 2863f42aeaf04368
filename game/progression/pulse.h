// Pulse: a flat interface element that breathes (a button or icon calling for a tap): it
// grows to scaleUpTo, shrinks to scaleDownTo, and repeats.
#pragma once

#include "engine/core/world.h"
#include "engine/tween/tween_system.h"

namespace ql {

class Pulse : public Component {
 public:
  Vec2 scaleUpTo{1.1f};
  float scaleUpTime = 0.5f;
  Vec2 scaleDownTo{1};
  float scaleDownTime = 0.5f;

  void Start() override {
    TweenSystem* tweens = GetWorld().Service<TweenSystem>();
    if (!tweens) return;
    Transform& t = GetTransform();
    sequence_ = tweens->NewSequence();
    // Depth 0: the element is flat.
    sequence_.Append(tweens->Scale(t, Vec3(scaleUpTo, 0), scaleUpTime))
        .Append(tweens->Scale(t, Vec3(scaleDownTo, 0), scaleDownTime));
    sequence_.SetLoops(1000).SetOwner(*this);
  }

  static void DeclareFields(FieldList<Pulse>& f) {
    f.Add("scaleUpTo", &Pulse::scaleUpTo)
        .Range(0, 100)
        .Add("scaleUpTime", &Pulse::scaleUpTime)
        .Range(0, 60)
        .Add("scaleDownTo", &Pulse::scaleDownTo)
        .Range(0, 100)
        .Add("scaleDownTime", &Pulse::scaleDownTime)
        .Range(0, 60);
  }

 private:
  Sequence sequence_;
};

}  // namespace ql
