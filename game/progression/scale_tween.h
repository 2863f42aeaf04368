// ScaleTween: scales its object to a target once, or back and forth endlessly with loop (a
// glowing reward, a breathing hint). Slowed to a fifth while a finger is down.
#pragma once

#include "engine/core/world.h"
#include "engine/tween/ease.h"
#include "game/progression/finger_slowed_sequence.h"

namespace ql {

class ScaleTween : public Component {
 public:
  float duration = 1;
  Vec3 targetScale{1};
  bool loop = false;
  Ease ease = Ease::Linear;
  Vec3 originalScale{1};  // noted on the first frame

  void OnEnable() override { slowed_.Listen(GetWorld()); }
  void OnDisable() override { slowed_.StopListening(GetWorld()); }
  void Start() override {
    TweenSystem* tweens = GetWorld().Service<TweenSystem>();
    if (!tweens) return;
    Transform& t = GetTransform();
    originalScale = t.LocalScale();
    Sequence& sequence = slowed_.sequence;
    sequence = tweens->NewSequence();
    Tween there = tweens->Scale(t, targetScale, duration);
    there.SetEase(ease);
    sequence.Append(there);
    if (loop) {
      Tween back = tweens->Scale(t, originalScale, duration);
      back.SetEase(ease);
      sequence.Append(back);
      sequence.SetLoops(1000);
    }
    sequence.SetOwner(*this);
  }
  void Pause() { slowed_.sequence.Pause(); }
  const Sequence& GetSequence() const { return slowed_.sequence; }

  static void DeclareFields(FieldList<ScaleTween>& f) {
    f.Add("duration", &ScaleTween::duration)
        .Range(0, 60)
        .Add("targetScale", &ScaleTween::targetScale)
        .Range(0, 1000)
        .Add("loop", &ScaleTween::loop)
        .Add("ease", &ScaleTween::ease);
  }

 private:
  FingerSlowedSequence slowed_;
};

}  // namespace ql
