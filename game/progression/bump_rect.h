// BumpRect: an interface element that swells by a tenth and back, endlessly (a "tap to
// continue" prompt).
#pragma once

#include "engine/core/world.h"
#include "engine/tween/tween_system.h"

namespace ql {

class BumpRect : public Component {
 public:
  void Start() override {
    TweenSystem* tweens = GetWorld().Service<TweenSystem>();
    if (!tweens) return;
    Transform& t = GetTransform();
    sequence_ = tweens->NewSequence();
    sequence_.Append(tweens->Scale(t, Vec3(1.1f), 0.6f)).Append(tweens->Scale(t, Vec3(1), 0.6f));
    sequence_.SetLoops(-1).SetOwner(*this);
  }

  static void DeclareFields(FieldList<BumpRect>&) {}

 private:
  Sequence sequence_;
};

}  // namespace ql
