/*
 * Turns finger events, game events and button calls into the screens of one level. The handlers
 * mostly set flags, which Update, the end-screen routine and ReloadScene read later.
 * IsGameStarted, IsGameOver and reloadRequested_ are latches that nothing here clears, so the
 * start event, the end sequence and the reload each run once per instance. OnGameOver stores the
 * result before it starts GameOverAfter, because ReloadScene reads it to choose between a direct
 * reload and one behind an advert.
 */
#include "game/flow/screen_controller.h"

#include "engine/services/haptics.h"
#include "game/flow/game_controller.h"
#include "game/flow/success_view.h"
#include "game/runtime/constants.h"
#include "game/runtime/development_mode.h"
#include "game/runtime/events.h"
#include "game/runtime/kestrel_sdk.h"
#include "game/runtime/level_hud.h"

namespace ql {
namespace {
// An empty reference is skipped silently, so a scene may leave out screens it does not use.
void SetShown(const Ref<SceneObject>& object, bool shown) {
  if (SceneObject* o = object.Get()) o->SetActive(shown);
}
}  // namespace

void ScreenController::DeclareFields(FieldList<ScreenController>& f) {
  f.Add("onboarding", &ScreenController::onboarding)
      .Add("gameOverFailure", &ScreenController::gameOverFailure)
      .Add("gameOverHostageKilledUI", &ScreenController::gameOverHostageKilledUI)
      .Add("gameOverDefaultUI", &ScreenController::gameOverDefaultUI)
      .Add("gameOverSuccess", &ScreenController::gameOverSuccess)
      .Add("loadDebugScene", &ScreenController::loadDebugScene)
      .Add("crossPromoCanvas", &ScreenController::crossPromoCanvas)
      .Add("hostageRescuedText", &ScreenController::hostageRescuedText)
      .Add("m_SuccessView", &ScreenController::m_SuccessView)
      .Add("directionalLight", &ScreenController::directionalLight);
}

void ScreenController::OnEnable() {
  // The hidden gesture belongs to development builds only: a player holding a press would
  // otherwise open the camera panel.
  debugGesture_ = loadDebugScene && DevelopmentMode::IsOn(GetWorld());
  if (InputService* input = GetWorld().Service<InputService>()) {
    // The keys returned here are the only handle for removing these lambdas; OnDisable needs them.
    fingerDownKey_ = input->fingerDown.Add([this](const Finger& f) { OnFingerDown(f); });
    fingerUpKey_ = input->fingerUp.Add([this](const Finger& f) { OnFingerUp(f); });
  }
  EventManager::StartListening(Events::OnGameOver, this, &ScreenController::OnGameOver);
  EventManager::StartListening(Events::OnBotHitWithFinalShot, this,
                               &ScreenController::OnBotHitWithFinalShot);
  EventManager::StartListening(Events::OnHostageKilled, this, &ScreenController::OnHostageKilled);
  EventManager::StartListening(Events::OnHostageAboutToBeFreed, this,
                               &ScreenController::OnHostageAboutToBeFreed);
}

void ScreenController::OnDisable() {
  if (InputService* input = GetWorld().Service<InputService>()) {
    input->fingerDown.Remove(fingerDownKey_);
    input->fingerUp.Remove(fingerUpKey_);
  }
  EventManager::StopListening(Events::OnGameOver, this, &ScreenController::OnGameOver);
  EventManager::StopListening(Events::OnBotHitWithFinalShot, this,
                              &ScreenController::OnBotHitWithFinalShot);
  EventManager::StopListening(Events::OnHostageKilled, this, &ScreenController::OnHostageKilled);
  EventManager::StopListening(Events::OnHostageAboutToBeFreed, this,
                              &ScreenController::OnHostageAboutToBeFreed);
}

void ScreenController::Start() {
  GameController* controller = GameController::Instance();
  // Without a game controller the flag stays false, and ReloadScene then makes no exception for
  // early levels.
  IS_SIMPLER_ONBOARDING_COHORT_ON =
      controller && !controller->IsCoHortActive(GameConstants::CoHorts::CounterABv1point6);
  player = GetWorld().FindWithTag("Player");
  if (SceneObject* light = directionalLight.Get())
    light->GetTransform().SetLocalEulerAngles({50, 40, 0});
}

void ScreenController::Update() {
  const float now = static_cast<float>(GetWorld().Time().Time());
  // Tested before the IsGameStarted return below, so the gesture also works while the level is
  // being played. The comparison is strict: a finger down at 10.0 s triggers on the first frame
  // after 13.0 s.
  if (debugGesture_ && IsFingerOnUI) {
    touchEndTime = now;
    if (now - touchStartTime > kDebugGestureSeconds) Object().SendCall(kShowCameraSettings);
  }
  if (IsGameStarted) return;
  GameController* controller = GameController::Instance();
  const ITarget* target = controller ? controller->NearestTarget() : nullptr;
  SceneObject* hint = onboarding.Get();
  const SceneObject* hero = player.Get();
  if (!target || !hint) return;
  const Vec3 v = target->VisibilityCheckPosition();
  Vec3 towardsPlayer(0);
  if (hero) {
    const Vec3 d = hero->GetTransform().Position() - v;
    // Normalising a zero vector would give NaN coordinates, so when the hero stands on the target
    // the offset stays zero and the hint simply sits above it.
    if (glm::dot(d, d) > 1e-12f) towardsPlayer = glm::normalize(d);
  }
  // Two units up and 20 units from the target towards the hero. With the target at (0, 1, 100) and
  // the hero at (0, 1, 0) the direction is (0, 0, -1) and the hint lands at (0, 3, 80).
  hint->GetTransform().SetPosition(v + Vec3(0, 2, 0) + 20.0f * towardsPlayer);
  hint->SetActive(true);
}

void ScreenController::OnFingerDown(const Finger& finger) {
  if (debugGesture_ && finger.overInterface) {
    touchStartTime = touchEndTime = static_cast<float>(GetWorld().Time().Time());
    IsFingerOnUI = true;
  }
  if (!IsGameStarted && !finger.overInterface) {
    // Set before the hint is hidden, since Update shows the hint again on each frame until this
    // flag is true.
    IsGameStarted = true;
    SetShown(onboarding, false);
    EventManager::TriggerEvent(Events::OnGameStarted);
  }
}

void ScreenController::OnFingerUp(const Finger&) {
  // Lifting any finger ends the hold, not just the one that began it.
  if (debugGesture_) IsFingerOnUI = false;
}

void ScreenController::OnGameOver(const EventPayload& data) {
  if (IsGameOver) return;  // a hostage dying after the win changes nothing
  // The pointer form of any_cast yields null instead of throwing, so a payload that holds no bool
  // counts as a loss.
  const bool* won = std::any_cast<bool>(&data);
  const bool success = won && *won;
  IsGameOver = true;
  isLevelCompleted = success;
  if (!success) {
    if (GameController* controller = GameController::Instance())
      controller->PlayHaptic(HapticKind::HeavyImpact);
  }
  StartRoutine(GameOverAfter(kEndScreenDelay, success));
}

Routine ScreenController::GameOverAfter(float time, bool success) {
  co_await WaitSeconds(time);
  // The end screens stand alone: the level's bars and buttons would show around their card.
  LevelHud::Cover(*this);
  SetShown(crossPromoCanvas, true);
  KestrelSdk::ShowCrossPromo();
  if (success) {
    SetShown(gameOverSuccess, true);
    if (SuccessView* view = m_SuccessView.Get()) {
      if (UiButton* button = view->ContinueButton())
        button->Object().SetActive(!NoEndScreenCohort());
      if (SceneObject* note = view->m_NextLevelNote.Get()) note->SetActive(NoEndScreenCohort());
    }
  } else {
    // Read after the wait, so a hostage killed during that second still selects the hostage
    // variant of a failure. A success ignores the flag.
    if (IsHostagekilled) {
      SetShown(gameOverDefaultUI, false);
      SetShown(gameOverHostageKilledUI, true);
    }
    SetShown(gameOverFailure, true);
  }
  // The automatic reload comes about 3 s after the game-over event: 1 s of delay, then 2 s of
  // success screen. If ReloadScene was already called by then, this call returns at its first
  // check.
  if (NoEndScreenCohort() && success) {
    co_await WaitSeconds(2);
    ReloadScene();
  }
}

void ScreenController::ReloadScene() {
  if (reloadRequested_) return;
  reloadRequested_ = true;
  KestrelSdk::HideCrossPromo();
  SetShown(crossPromoCanvas, false);
  World& world = GetWorld();
  const GameController* controller = GameController::Instance();
  // A missing controller counts as level 1. For the simpler onboarding cohort, levels 1 and 2
  // reload directly and level 3 is the first to go through the interstitial.
  const int level = controller ? controller->CurrentLevelNumber() : 1;
  if ((NoEndScreenCohort() && isLevelCompleted) || (IS_SIMPLER_ONBOARDING_COHORT_ON && level < 3)) {
    world.LoadScene(world.ActiveScene());
    return;
  }
  // The callback captures the world and not this component, so it touches no member when it runs.
  KestrelSdk::ShowInterstitial([&world] { world.LoadScene(world.ActiveScene()); });
}

void ScreenController::OnHostageKilled(const EventPayload&) {
  // Only recorded here; the end-screen routine uses it if the level is then lost.
  IsHostagekilled = true;
}

void ScreenController::OnHostageAboutToBeFreed(const EventPayload&) {
  SetShown(hostageRescuedText, true);
  // The cheer is news of the moment: left up, it would sit over the rest of the level.
  CancelCall(hideRescuedText_);
  // Each rescue restarts the full time: with rescues at 10 s and 11.5 s the text hides at 14 s,
  // not at 12.5 s.
  hideRescuedText_ =
      CallAfter(kRescuedTextSeconds, [this] { SetShown(hostageRescuedText, false); });
}

void ScreenController::OnBotHitWithFinalShot(const EventPayload&) {}

bool ScreenController::ReceiveCall(std::string_view operation, const std::vector<std::string>&) {
  // False tells the sender that this component does not know the operation.
  if (operation != "ReloadScene") return false;
  ReloadScene();
  return true;
}

bool ScreenController::NoEndScreenCohort() const {
  return KestrelSdk::GetPlayerCohort() ==
         HalvikConstants::AB::c_CheckpointFSVeryLongLevelNoEndScreen;
}

}  // namespace ql
