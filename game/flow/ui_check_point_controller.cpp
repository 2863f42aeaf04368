/*
 * Runs a checkpoint visit from the title announcement through the panel to the exit.
 * OnCheckPointReached picks the follow-up, DisplayCheckpointReached runs it once the title is
 * done, and Show, Hide and ExitCheckPoint then move the panel. The handling_ flag spans the whole
 * visit and decides whether hiding the panel offers a way back.
 */
#include "game/flow/ui_check_point_controller.h"

#include "engine/tween/tween_system.h"
#include "engine/ui/fade_group.h"
#include "game/flow/check_point.h"
#include "game/runtime/constants.h"
#include "game/runtime/level_hud.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql {

void UICheckPointController::DeclareFields(FieldList<UICheckPointController>& f) {
  f.Add("m_CanvasGroup", &UICheckPointController::m_CanvasGroup)
      .Add("m_Title", &UICheckPointController::m_Title)
      .Add("m_ReturnButton", &UICheckPointController::m_ReturnButton);
}

void UICheckPointController::Awake() {
  // The list is reached through the CheckPoint class and not through an instance, so OnDestroy has
  // to take this object off it again.
  CheckPoint::OnCheckPointReached.Add(this, &UICheckPointController::OnCheckPointReached);
  if (FadeGroup* panel = m_CanvasGroup.Get()) {
    panel->alpha = 0;
    panel->interactable = false;
    panel->blocksInput = false;
  }
  // Zero width only, so the first title opens sideways. The closing tween ends at zero on all
  // axes, so later titles grow from a point.
  if (SceneObject* title = m_Title.Get()) title->GetTransform().SetLocalScale({0, 1, 1});
  ShowReturnButton(false);
}

void UICheckPointController::OnDestroy() {
  CheckPoint::OnCheckPointReached.Remove(this, &UICheckPointController::OnCheckPointReached);
  SingletonMB::OnDestroy();
}

void UICheckPointController::OnCheckPointReached(CheckPoint* _CheckPointReached) {
  m_CurrentCheckPoint = _CheckPointReached;
  handling_ = true;
  std::function<void()> followUp;
  // The cohort is tested first, so its players go straight to the panel even when an interstitial
  // is ready. The choice is made now, before the title plays.
  if (KestrelSdk::GetPlayerCohort() == HalvikConstants::AB::c_CheckpointRVV2) {
    followUp = [this] { Show(); };
  } else if (KestrelSdk::IsInterstitialAvailable()) {
    // The advert may finish after this controller is gone, so its callback checks a reference
    // instead of using a raw pointer.
    Ref<UICheckPointController> self(this);
    followUp = [self] {
      KestrelSdk::ShowInterstitial([self] {
        if (UICheckPointController* ui = self.Get()) ui->Show();
      });
    };
  } else {
    followUp = [this] { ExitCheckPoint(); };
  }
  DisplayCheckpointReached(std::move(followUp));
}

void UICheckPointController::DisplayCheckpointReached(std::function<void()> _OnCheckPoint) {
  TweenSystem* tweens = GetWorld().Service<TweenSystem>();
  SceneObject* title = m_Title.Get();
  if (!tweens) {
    // The same 2 s as the animated path: 0.4 + 0.8 + 0.4 + 0.4.
    CallAfter(2.0f, std::move(_OnCheckPoint));
    return;
  }
  Sequence sequence = tweens->NewSequence();
  if (title) {
    Transform& t = title->GetTransform();
    sequence.Append(tweens->Scale(t, {1, 1, 1}, 0.4f))
        .AppendInterval(0.8f)
        .Append(tweens->Scale(t, {0, 0, 0}, 0.4f))
        .AppendInterval(0.4f);
  } else {
    sequence.AppendInterval(2.0f);
  }
  sequence.AppendCallback(std::move(_OnCheckPoint));
  sequence.SetOwner(*this);
}

void UICheckPointController::FadePanel(float alpha, bool input) {
  FadeGroup* panel = m_CanvasGroup.Get();
  if (!panel) return;
  // Input switches at once while the alpha takes its time, so a panel that is fading out no longer
  // accepts presses.
  panel->interactable = input;
  panel->blocksInput = input;
  if (TweenSystem* tweens = GetWorld().Service<TweenSystem>()) {
    // A fade still running the other way (hidden and brought back at once) would fight it.
    tweens->KillTweensOf(panel->Object());
    tweens->Fade(*panel, alpha, kPanelFadeSeconds);
  } else {
    panel->alpha = alpha;
  }
}

void UICheckPointController::ShowReturnButton(bool shown) {
  if (SceneObject* button = m_ReturnButton.Get()) button->SetActive(shown);
}

void UICheckPointController::Show() {
  ShowReturnButton(false);
  FadePanel(1, true);
  LevelHud::Cover(*this);
}

void UICheckPointController::Hide() {
  ShowReturnButton(handling_);
  FadePanel(0, false);
  LevelHud::Uncover(*this);
}

void UICheckPointController::ExitCheckPoint() {
  // Left for good: the panel goes and nothing is left to return to.
  handling_ = false;
  Hide();
  // Subscribers run last and already see IsHandlingCheckPoint as false. The current checkpoint is
  // not cleared, so CurrentCheckPoint still names the one just left.
  OnExitCheckPoint.Invoke(m_CurrentCheckPoint.Get());
}

bool UICheckPointController::ReceiveCall(std::string_view operation,
                                         const std::vector<std::string>&) {
  if (operation == "Show") {
    Show();
  } else if (operation == "Hide") {
    Hide();
  } else if (operation == "ExitCheckPoint") {
    ExitCheckPoint();
  } else {
    return false;
  }
  return true;
}

}  // namespace ql
