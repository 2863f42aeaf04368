// UICheckPointController: the checkpoint interface, one per game scene. When the hero
// reaches a checkpoint the title announcing it grows, holds and shrinks (2 s in all); then,
// by cohort, the checkpoint panel shows ("CheckpointRVV2", where the panel offers the
// rewarded-video arrow), an interstitial plays and the panel shows after it, or, with no
// advert to show, the checkpoint is left at once. The panel's buttons call Show, Hide and
// ExitCheckPoint through their authored calls; leaving tells OnExitCheckPoint. Hiding the
// panel at a checkpoint lets the player look around the scene: the return button (outside
// the panel) then shows, and calls Show to bring the panel back.
#pragma once

#include <functional>

#include "engine/core/callback_list.h"
#include "engine/core/world.h"
#include "game/runtime/singleton.h"

namespace ql {

class CheckPoint;
class FadeGroup;

class UICheckPointController : public KestrelPackages::Tech::SingletonMB<UICheckPointController> {
 public:
  Ref<FadeGroup> m_CanvasGroup;
  Ref<SceneObject> m_Title;
  // Optional: shown while the panel is hidden and a checkpoint is still being handled.
  Ref<SceneObject> m_ReturnButton;

  // Subscribers: every checkpoint, the game controller, the special-event controller.
  CallbackList<CheckPoint*> OnExitCheckPoint;

  static constexpr float kPanelFadeSeconds = 1;

  CheckPoint* CurrentCheckPoint() const { return m_CurrentCheckPoint.Get(); }
  // Between reaching a checkpoint and leaving it.
  bool IsHandlingCheckPoint() const { return handling_; }

  void OnCheckPointReached(CheckPoint* _CheckPointReached);
  // Plays the title (in 0.4 s, held 0.8 s, out in 0.4 s, then 0.4 s more) and runs
  // _OnCheckPoint at its end, 2 s after the call.
  void DisplayCheckpointReached(std::function<void()> _OnCheckPoint);
  void Show();
  void Hide();
  void ExitCheckPoint();

  void Awake() override;
  void OnDestroy() override;
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>&) override;

  static void DeclareFields(FieldList<UICheckPointController>& f);

 private:
  void FadePanel(float alpha, bool input);
  void ShowReturnButton(bool shown);

  Ref<CheckPoint> m_CurrentCheckPoint;
  bool handling_ = false;
};

}  // namespace ql
