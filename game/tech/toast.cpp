/*
 * Shows a message that fades in, holds, fades out and then removes itself. Init sets up the whole
 * course, and both its paths end in Hide, which notifies listeners and destroys the object.
 */
#include "game/tech/toast.h"

#include "engine/core/log.h"
#include "engine/tween/tween_system.h"

namespace ql::KestrelPackages::Tech::UI {

void Toast::Init(FadeGroup& group, TextLabel& label, float duration) {
  m_Duration = duration;
  m_CanvasGroup = &group;
  group.alpha = 0;
  m_MessageTxt = &label;
  TweenSystem* tweens = GetWorld().Service<TweenSystem>();
  if (!tweens) {
    // Without the tween service the toast still shows and goes, only without fading.
    Log::Warning("Toasts need the tween service to fade; this one shows without fading");
    group.alpha = 1;
    // Waits as long as the faded version would last: two fades plus the hold.
    CallAfter(
        2 * kFadeSeconds + duration, [this] { Hide(); }, true);
    return;
  }
  Sequence show = tweens->NewSequence();
  show.Append(tweens->Fade(group, 1, kFadeSeconds).SetEase(Ease::Linear))
      .AppendInterval(duration)
      .Append(tweens->Fade(group, 0, kFadeSeconds).SetEase(Ease::Linear))
      .AppendCallback([this] { Hide(); });
  show.SetRealTime().SetOwner(*this);
  m_Fade = show;
}

std::string Toast::Message() const {
  const TextLabel* label = m_MessageTxt.Get();
  return label ? label->Text() : std::string();
}

void Toast::SetMessage(std::string message) {
  if (TextLabel* label = m_MessageTxt.Get()) label->SetText(std::move(message));
}

void Toast::Hide() {
  // A second call after the toast was destroyed must not notify listeners again.
  if (Object().IsDestroyed()) return;
  OnToastHide.Invoke();
  GetWorld().Destroy(Object());
}

void Toast::OnDestroy() {
  // The sequence's callback captures this toast, so it must not outlive it.
  m_Fade.Kill();
}

}  // namespace ql::KestrelPackages::Tech::UI
