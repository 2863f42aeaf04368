// ScreenController: the screens of one level. Before the start a hint points at the first
// target; the first touch outside the interface starts the level ("OnGameStarted"). When a
// hostage is freed the rescue text shows for a moment (until 2.5 s after the last rescue).
// One second after the level ends the success or failure screen shows (its hostage variant
// when a hostage died) with the cross promotion; leaving it reloads the game scene, behind an
// interstitial except after the first onboarding levels and after a won level of the cohort without
// end screens (which reloads by itself 2 s later). A finger held on the interface for 3 s opens the
// debug camera settings when loadDebugScene is on in a development build.
#pragma once

#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "game/runtime/event_manager.h"

namespace ql {

class SuccessView;

class ScreenController : public Component {
 public:
  // Authored
  Ref<SceneObject> onboarding;
  Ref<SceneObject> gameOverFailure;
  Ref<SceneObject> gameOverHostageKilledUI;
  Ref<SceneObject> gameOverDefaultUI;
  Ref<SceneObject> gameOverSuccess;
  bool loadDebugScene = false;
  Ref<SceneObject> crossPromoCanvas;
  Ref<SceneObject> hostageRescuedText;
  Ref<SuccessView> m_SuccessView;
  Ref<SceneObject> directionalLight;

  // Run time
  bool IsGameStarted = false;
  bool IsGameOver = false;
  Ref<SceneObject> player;
  bool IsFingerOnUI = false;
  float touchStartTime = 0;
  float touchEndTime = 0;
  bool IsHostagekilled = false;
  bool IS_SIMPLER_ONBOARDING_COHORT_ON = false;

  static constexpr float kEndScreenDelay = 1;
  static constexpr float kDebugGestureSeconds = 3;
  static constexpr float kRescuedTextSeconds = 2.5f;
  // The operation the debug canvas handler on the same object answers.
  static constexpr const char* kShowCameraSettings = "ShowCameraSettings";

  bool IsLevelCompleted() const { return isLevelCompleted; }
  void SetIsLevelCompleted(bool value) { isLevelCompleted = value; }

  void OnFingerDown(const Finger& finger);
  void OnFingerUp(const Finger& finger);
  void OnGameOver(const EventPayload& data);
  void OnHostageKilled(const EventPayload& data);
  void OnHostageAboutToBeFreed(const EventPayload& data);
  void OnBotHitWithFinalShot(const EventPayload& data);
  Routine GameOverAfter(float time, bool success);
  // Bound to the end screens' buttons. Reloads once, however often it is pressed.
  void ReloadScene();

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>&) override;

  static void DeclareFields(FieldList<ScreenController>& f);

 private:
  bool NoEndScreenCohort() const;

  bool isLevelCompleted = false;
  bool reloadRequested_ = false;
  bool debugGesture_ = false;
  TimedCallId hideRescuedText_ = 0;
  CallbackKey fingerDownKey_;
  CallbackKey fingerUpKey_;
};

}  // namespace ql
