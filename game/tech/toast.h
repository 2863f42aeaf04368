// Toast: a short message over everything. It fades in over about 0.1 s, stays its duration,
// fades out over about 0.1 s, all on real time (a frozen or slowed game does not hold it),
// then calls OnToastHide and destroys its object. Made by ToastManager::NewToast.
#pragma once

#include <string>

#include "engine/core/callback_list.h"
#include "engine/tween/tween.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/text_label.h"

namespace ql::KestrelPackages::Tech::UI {

class Toast : public Component {
 public:
  static constexpr float kFadeSeconds = 0.1f;

  CallbackList<> OnToastHide;

  // Starts the show: the group goes to alpha 0 and fades in at once.
  void Init(FadeGroup& group, TextLabel& label, float duration);

  std::string Message() const;
  void SetMessage(std::string message);
  float Duration() const { return m_Duration; }

  void OnDestroy() override;

 private:
  void Hide();

  Ref<TextLabel> m_MessageTxt;
  Ref<FadeGroup> m_CanvasGroup;
  float m_Duration = 0;
  Tween m_Fade;
};

}  // namespace ql::KestrelPackages::Tech::UI
