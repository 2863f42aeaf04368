#include "game/progression/zoning_progress_step.h"

#include "engine/tween/tween_system.h"

namespace ql {

void ZoningProgressStep::Active(bool reached, bool animated) {
  SwitchStepTo(m_Step3D.Get(), reached, animated);
  SwitchStepTo(m_StepFlat.Get(), !reached, false);
}

void ZoningProgressStep::SwitchStepTo(UiImage* image, bool shown, bool animated) {
  if (!image) return;
  Transform& t = image->GetTransform();
  TweenSystem* tweens = GetWorld().Service<TweenSystem>();
  if (tweens) tweens->KillTweensOf(image->Object());
  if (!animated || !tweens) {
    t.SetLocalScale(Vec3(shown ? 1.0f : 0.0f));
    return;
  }
  Sequence pulse = tweens->NewSequence();
  pulse.Append(tweens->Scale(t, Vec3(1.3f), 1)).Append(tweens->Scale(t, Vec3(1), 1));
  // Owned by the image, so it dies with it; a later switch stops it through KillTweensOf.
  pulse.SetLoops(-1).SetOwner(*image);
}

}  // namespace ql
