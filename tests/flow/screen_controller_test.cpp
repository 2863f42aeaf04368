/*
 * Drives a built game scene through simulated frames and checks what surrounds a level: the
 * starting touch, the end screens, adverts, reloads, level labels and the progress bar. The
 * fixture opens a cohort, plays a level and then ends it, and the tests read the results from
 * scene objects and from counters such as gameLoads and those of the publisher. Time moves when a
 * test steps the world, so delays are checked by stopping just before and just after them. Play
 * accounts for the first game load, which is why a finished reload reads as gameLoads 2. The
 * parameterised suites reuse the same fixture with tables of cases.
 */
#include "engine/services/localization.h"
#include "engine/ui/text_label.h"
#include "engine/ui/translated_text.h"
#include "game/flow/level_labels.h"
#include "game/flow/level_progress_bar.h"
#include "game/runtime/events.h"
#include "tests/flow/flow_scene.h"

namespace ql {
namespace {

using test::FlowScene;

struct Screens : FlowScene {
  int started = 0;
  void Start(const std::string& cohort, int level) {
    Open(cohort);
    Play(level);
    // Subscribed after Play, so started counts starts raised once the level is loaded, not during
    // loading.
    EventManager::StartListening(Events::OnGameStarted, [this](const EventPayload&) { ++started; });
  }
  // The level ends as the hero or a bot would end it.
  void End(bool won) {
    // The controller hears the result before the event goes out. Tests that trigger OnGameOver by
    // themselves skip this call and reach just the event's listeners.
    controller->GameComplete(won);
    EventManager::TriggerEvent(Events::OnGameOver, won);
  }
  void PressContinue() { continueButton->Press(); }
  // Calls the reload directly rather than pressing a button, so it works after a win as well as
  // after a loss.
  void PressRetry() { screens->ReloadScene(); }
};

TEST_F(Screens, FirstTouchOutsideTheInterfaceStartsTheLevelOnce) {
  Start("", 3);
  Tap({270, 950});  // on the interface
  EXPECT_EQ(started, 0);
  EXPECT_FALSE(screens->IsGameStarted);
  Tap({270, 400});
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(screens->IsGameStarted);
  EXPECT_FALSE(hint->ActiveSelf());
  Tap({270, 400});
  EXPECT_EQ(started, 1) << "later touches do nothing";
}

TEST_F(Screens, HintStandsTwentyUnitsFromTheNearestTargetTowardsTheHero) {
  Start("", 3);
  EXPECT_FALSE(hint->ActiveSelf()) << "no nearest target yet";
  RunSeconds(0.15f);  // the first tracking tick finds the finish line
  ASSERT_EQ(controller->NearestTarget(), finish.Get());
  // The target is known by now; the hint is expected to be visible and placed by the end of this
  // further frame.
  world->Step(0.01f);
  EXPECT_TRUE(hint->ActiveSelf());
  const Vec3 v = finish->VisibilityCheckPosition();
  const Vec3 towardsHero = glm::normalize(Vec3(0, 0, -500) - v);
  // The direction is taken from the unraised point v and the lift of 2 is added afterwards, so the
  // 20 units are measured from the raised point, not from v itself.
  const Vec3 expected = v + Vec3(0, 2, 0) + 20.0f * towardsHero;
  EXPECT_NEAR(glm::distance(hint->GetTransform().Position(), expected), 0, 1e-3);
}

TEST_F(Screens, EndScreenShowsOneSecondAfterTheEndWithTheCrossPromotion) {
  Start("", 5);
  End(true);
  // 0.95 s and then 0.1 s more put the two checks 0.05 s either side of the one-second delay.
  RunSeconds(0.95f);
  EXPECT_FALSE(success->ActiveSelf());
  EXPECT_EQ(publisher->crossPromoShown, 0);
  RunSeconds(0.1f);
  EXPECT_TRUE(success->ActiveSelf());
  EXPECT_TRUE(continueButton->Object().ActiveSelf());
  EXPECT_TRUE(promo->ActiveSelf());
  EXPECT_EQ(publisher->crossPromoShown, 1);
  EXPECT_TRUE(screens->IsLevelCompleted());
  RunSeconds(10);
  EXPECT_EQ(gameLoads, 1) << "the screen waits for its button";
  PressContinue();
  EXPECT_EQ(publisher->crossPromoHidden, 1);
  EXPECT_FALSE(promo->ActiveSelf());
  EXPECT_EQ(publisher->interstitials, 1);
  // The press hides the promotion and requests the advert at once, but the new load is looked for
  // after a frame has run.
  world->Step(0.01f);
  EXPECT_EQ(gameLoads, 2);
}

TEST_F(Screens, ASecondGameOverChangesNothing) {
  Start("", 5);
  End(true);
  // Raised so that a wrongly accepted second result would show up as a failure screen in place of
  // the success screen.
  EventManager::TriggerEvent(Events::OnHostageKilled);
  EventManager::TriggerEvent(Events::OnGameOver, false);  // a hostage dying after the win
  RunSeconds(1.1f);
  EXPECT_TRUE(success->ActiveSelf());
  EXPECT_FALSE(failure->ActiveSelf());
  EXPECT_TRUE(screens->IsLevelCompleted());
}

TEST_F(Screens, AHostageDeathSwitchesTheFailureScreenToItsHostageVariant) {
  Start("", 5);
  EventManager::TriggerEvent(Events::OnHostageKilled);
  End(false);
  RunSeconds(1.05f);
  EXPECT_TRUE(failure->ActiveSelf());
  EXPECT_TRUE(failureHostage->ActiveSelf());
  EXPECT_FALSE(failureDefault->ActiveSelf());
  EXPECT_FALSE(success->ActiveSelf());
}

TEST_F(Screens, ABotWinningKeepsTheDefaultFailureVariant) {
  Start("", 5);
  End(false);
  RunSeconds(1.05f);
  EXPECT_TRUE(failure->ActiveSelf());
  EXPECT_TRUE(failureDefault->ActiveSelf());
  EXPECT_FALSE(failureHostage->ActiveSelf());
}

TEST_F(Screens, AFreedHostageShowsTheRescueTextForAMomentAfterTheLastRescue) {
  Start("", 5);
  EventManager::TriggerEvent(Events::OnHostageAboutToBeFreed);
  EXPECT_TRUE(rescued->ActiveSelf());
  RunSeconds(2);
  EventManager::TriggerEvent(Events::OnHostageAboutToBeFreed);  // a second hostage
  // Now 4 s after the first rescue but 2 s after the second. The text must still show, so the
  // second rescue has to restart the wait; 0.6 s later, at 2.6 s, it must be gone.
  RunSeconds(2);
  EXPECT_TRUE(rescued->ActiveSelf());
  RunSeconds(0.6f);
  EXPECT_FALSE(rescued->ActiveSelf());
}

// Which end of which level goes through an advert before the reload.
struct ReloadCase {
  // Becomes the test's name suffix, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  const char* cohort;
  int level;
  bool won;
  // Expected advert count, 0 or 1; the test also reads it as a flag for whether the reload is held
  // back.
  int interstitials;
};

class ReloadAdverts : public Screens, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadAdverts, ReloadGoesThroughAnInterstitialWhereExpected) {
  const ReloadCase& c = GetParam();
  Start(c.cohort, c.level);
  // Keeps the advert open until heldInterstitial is called. Without it the reload could finish
  // before the test sees it waiting.
  publisher->holdInterstitials = true;
  End(c.won);
  RunSeconds(1.05f);
  PressRetry();
  world->Step(0.01f);
  EXPECT_EQ(publisher->interstitials, c.interstitials);
  EXPECT_EQ(gameLoads, c.interstitials ? 1 : 2) << "an advert holds the reload back";
  if (c.interstitials) {
    publisher->heldInterstitial();
    world->Step(0.01f);
    EXPECT_EQ(gameLoads, 2) << "reloaded when the advert closes";
  }
}

// A win moves the level number on before the reload. Won level 2 and lost level 3 therefore both
// reload at number 3, with an advert, while won level 1 and lost level 2 both reload at 2, without
// one. The two named cohorts expect an advert in their cases.
INSTANTIATE_TEST_SUITE_P(
    Screens, ReloadAdverts,
    ::testing::Values(ReloadCase{"LostLevel2WithOnboarding", "", 2, false, 0},
                      ReloadCase{"LostLevel3WithOnboarding", "", 3, false, 1},
                      ReloadCase{"WonLevel1WithOnboarding", "", 1, true, 0},
                      ReloadCase{"WonLevel2WithOnboarding", "", 2, true, 1},
                      ReloadCase{"LostLevel2InCounterCohort", "CounterABv1point6", 2, false, 1},
                      ReloadCase{"LostLevel5NoEndScreenCohort",
                                 "CheckpointFSVeryLongLevelNoEndScreen", 5, false, 1}),
    [](const ::testing::TestParamInfo<ReloadCase>& info) { return std::string(info.param.name); });

TEST_F(Screens, NoEndScreenCohortReloadsThreeSecondsAfterAWinWithoutContinueOrAdvert) {
  Start("CheckpointFSVeryLongLevelNoEndScreen", 5);
  End(true);
  RunSeconds(1.05f);
  EXPECT_TRUE(success->ActiveSelf());
  EXPECT_FALSE(continueButton->Object().ActiveSelf());
  // 1.05 + 1.9 = 2.95 s since the win, and the next 0.1 s makes 3.05 s. The three seconds thus run
  // from the end of the level, not from the moment the screen appears.
  RunSeconds(1.9f);
  EXPECT_EQ(gameLoads, 1);
  RunSeconds(0.1f);
  EXPECT_EQ(gameLoads, 2);
  EXPECT_EQ(publisher->interstitials, 0);
  EXPECT_EQ(publisher->crossPromoHidden, 1);
}

TEST_F(Screens, PressingContinueTwiceReloadsOnceBehindOneAdvert) {
  Start("", 5);
  // With the advert held open, the second press arrives while the first reload is still pending.
  publisher->holdInterstitials = true;
  End(true);
  RunSeconds(1.05f);
  PressContinue();
  PressContinue();
  EXPECT_EQ(publisher->interstitials, 1);
  EXPECT_EQ(publisher->crossPromoHidden, 1);
}

TEST_F(Screens, LosingPlaysTheHeavyHapticAndWinningDoesNot) {
  Start("", 5);
  struct Rumbler : HapticDevice {
    bool Rumble(float, int) override { return true; }
  };
  auto& haptics = world->AddService(std::make_unique<Haptics>(std::make_unique<Rumbler>()));
  std::vector<HapticKind> played;
  // Records requests by kind, so the check does not depend on what the device does with them.
  haptics.requested.Add([&](HapticKind kind, bool) { played.push_back(kind); });
  End(true);
  EXPECT_TRUE(played.empty());
  // A fresh scene is needed because a second game over in the same level is ignored. The haptics
  // service and its listener must outlast this load for the loss to be recorded.
  world->LoadSceneNow(1);
  world->Step(0.01f);
  End(false);
  EXPECT_EQ(played, std::vector<HapticKind>{HapticKind::HeavyImpact});
}

TEST_F(Screens, HoldingAFingerOnTheInterfaceOverThreeSecondsOpensTheCameraSettings) {
  development = true;
  Start("", 5);
  input->InjectDown(InputSource::Script, 1, {270, 950});
  // 2.9 s and then 0.2 s more place the checks on both sides of three seconds.
  RunSeconds(2.9f);
  EXPECT_EQ(probe->shown, 0);
  RunSeconds(0.2f);
  EXPECT_GT(probe->shown, 0);
  input->InjectUp(InputSource::Script, 1, {270, 950});
  world->Step(0.01f);
  // The count may keep growing while the finger is down, so it is sampled a frame after release
  // and must then stay the same for a second.
  const int shown = probe->shown;
  RunSeconds(1);
  EXPECT_EQ(probe->shown, shown) << "released";
}

TEST_F(Screens, WithoutTheDebugSwitchHoldingDoesNothing) {
  development = true;
  // Set before Start, so the scene is built with the switch off. With the next test, which leaves
  // development alone, this shows that both settings are needed.
  loadDebugScene = false;
  Start("", 5);
  input->InjectDown(InputSource::Script, 1, {270, 950});
  RunSeconds(4);
  EXPECT_EQ(probe->shown, 0);
}

TEST_F(Screens, InAPlayersBuildHoldingDoesNothingWhateverTheSceneSays) {
  ASSERT_TRUE(loadDebugScene);  // as the shipped game scene has it
  Start("", 5);
  input->InjectDown(InputSource::Script, 1, {270, 950});
  RunSeconds(4);
  EXPECT_EQ(probe->shown, 0);
}

TEST_F(Screens, FirstFrameTurnsTheLightAndReadsTheOnboardingCohort) {
  Open("CounterABv1point6");
  SceneObject* light = nullptr;
  // Installed between Open and Play, which is why Start is not used. The standard scene is built
  // first because the light is handed to its screens object.
  SetGameScene([&](World& w) {
    BuildGameScene(w);
    light = &w.CreateObject("Sun");
    screens->directionalLight = light;
  });
  Play(3);
  ASSERT_NE(light, nullptr);
  EXPECT_NEAR(glm::distance(QuatToEuler(light->GetTransform().LocalRotation()), Vec3(50, 40, 0)), 0,
              1e-3);
  // The same cohort gets an advert after losing level 2 in the reload cases, where the default
  // cohort gets none.
  EXPECT_FALSE(screens->IS_SIMPLER_ONBOARDING_COHORT_ON);
}

// ---- level labels

struct LabelCase {
  const char* name;
  // Name looked up in the type registry, so a component that is not registered under it fails the
  // case.
  const char* component;
  // Text the label holds before the component is added; the hash cases depend on it.
  const char* authored;
  const char* shown;
};

class LevelLabels : public Screens, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LevelLabels, ShowTheLevelAfterLevelSevenIsWon) {
  const LabelCase& c = GetParam();
  // Winning level 7 stores 8, so the labels expect 8 for the current level, 8 - 1 = 7 for the last
  // and 8 + 1 = 9 for the next.
  Start("", 7);
  auto& texts = world->AddService(std::make_unique<Localization>());
  std::vector<std::string> errors;
  ASSERT_TRUE(texts.LoadDirectory(std::filesystem::path(QL_SOURCE_DATA_DIR) / "i18n", &errors));
  ASSERT_TRUE(texts.SelectLanguage("English"));
  End(true);  // the number moves on to 8
  SceneObject& o = world->CreateObject("Label");
  TextLabel& label = o.AddComponent<TextLabel>();
  label.SetText(c.authored);
  const ComponentType* type = TypeRegistry::FindComponent(c.component);
  ASSERT_NE(type, nullptr);
  o.AddComponent(type->create(), *type);
  world->Step(0.01f);
  EXPECT_EQ(label.Text(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, LevelLabels,
    ::testing::Values(LabelCase{"Current", "CurrentLevelNumber", "", "8"},
                      LabelCase{"CurrentWithText", "CurrentLevelNumberWithText", "", "Level 8"},
                      LabelCase{"LastReplacesTheHash", "LastLevelNumber", "LEVEL # COMPLETE",
                                "LEVEL 7 COMPLETE"},
                      LabelCase{"LastReplacesEveryHash", "LastLevelNumber", "#/#", "7/7"},
                      LabelCase{"LastWithoutHash", "LastLevelNumber", "WELL DONE", "WELL DONE"},
                      LabelCase{"Next", "NextLevelNumber", "", "9"}),
    [](const ::testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

TEST_F(Screens, TheSuccessTitleShowsTheLevelWonInThePlayersLanguage) {
  Start("", 7);
  auto& texts = world->AddService(std::make_unique<Localization>());
  ASSERT_TRUE(texts.LoadDirectory(std::filesystem::path(QL_SOURCE_DATA_DIR) / "i18n"));
  ASSERT_TRUE(texts.SelectLanguage("zh"));
  End(true);
  // As the success screen's title is authored: translated, then numbered.
  SceneObject& o = world->CreateObject("Title");
  // Kept inactive while it is assembled, so the text and the key are in place before its
  // components become active.
  o.SetActive(false);
  o.AddComponent<TextLabel>().SetText("LEVEL # COMPLETE");
  o.AddComponent<TranslatedText>().key = "LEVEL_COMPLETE_TEXT";
  // The number has to go into the translated text. If it were filled in first, the translation
  // would replace it and leave the hash showing.
  o.AddComponent<LastLevelNumber>();
  SceneObject& other = world->CreateObject("Unknown");
  other.SetActive(false);
  other.AddComponent<TextLabel>().SetText("AUTHORED");
  other.AddComponent<TranslatedText>().key = "NO_SUCH_KEY";
  o.SetActive(true);
  other.SetActive(true);
  world->Step(0.01f);
  EXPECT_EQ(o.Get<TextLabel>()->Text(), "第 7 关完成");
  EXPECT_EQ(o.Get<TranslatedText>()->AuthoredText(), "LEVEL # COMPLETE");
  EXPECT_EQ(other.Get<TextLabel>()->Text(), "AUTHORED") << "a key the table lacks keeps the text";
}

TEST_F(Screens, LevelWithTextFallsBackWithoutTranslations) {
  // No Localization service is added, so the wording comes from the component's own fallback. The
  // level is not won, so its number stays 4.
  Start("", 4);
  SceneObject& o = world->CreateObject("Label");
  TextLabel& label = o.AddComponent<TextLabel>();
  o.AddComponent<CurrentLevelNumberWithText>();
  world->Step(0.01f);
  EXPECT_EQ(label.Text(), "关卡 4");
}

// The frame drawn right after a load, and the one drawn when the success screen shows, come
// before any Start: the labels already hold the level's numbers then, not the placeholders.
TEST_F(Screens, LevelLabelsHoldTheLevelBeforeTheFirstFrameIsDrawn) {
  Open("");
  // Filled by the scene builder on every load, so after the reload they refer to the new scene's
  // labels.
  Ref<TextLabel> hud, nextNumber, title;
  SetGameScene([&](World& w) {
    BuildGameScene(w);
    SceneObject& label = w.CreateObject("LevelLabel");
    label.SetActive(false);
    hud = &label.AddComponent<TextLabel>();
    hud->SetText("Level 1");
    label.AddComponent<CurrentLevelNumberWithText>();
    label.SetActive(true);
    SceneObject& next = w.CreateObject("Next");
    next.SetActive(false);
    nextNumber = &next.AddComponent<TextLabel>();
    nextNumber->SetText("2");
    next.AddComponent<NextLevelNumber>();
    next.SetActive(true);
    SceneObject& header = w.CreateObject("Title", success.Get());
    title = &header.AddComponent<TextLabel>();
    title->SetText("LEVEL # COMPLETE");
    header.AddComponent<LastLevelNumber>();
  });
  // The level is stored and the scene loaded by hand, so the labels can be checked before a single
  // frame has run.
  Prefs().SetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, 7);
  world->LoadSceneNow(1);
  EXPECT_EQ(hud->Text(), "关卡 7");
  EXPECT_EQ(nextNumber->Text(), "8");
  world->Step(0.01f);
  End(true);
  // Up to the frame in which the success screen shows (its labels' Start would be the next).
  for (int i = 0; i < 300 && !success->ActiveInHierarchy(); ++i) world->Step(0.01f);
  // The loop gives up after 300 frames, or 3 s, so this tells a screen that appeared from one that
  // never did.
  ASSERT_TRUE(success->ActiveInHierarchy());
  EXPECT_EQ(title->Text(), "LEVEL 7 COMPLETE");
  EXPECT_EQ(hud->Text(), "关卡 7") << "written once, not again on the way";
  PressContinue();  // reload: the next level's labels are right at once as well
  world->Step(0.01f);
  EXPECT_EQ(hud->Text(), "关卡 8");
  EXPECT_EQ(nextNumber->Text(), "9");
}

// ---- progress bar

TEST_F(Screens, ProgressBarFollowsTheHeroAtOnceAndLargerJumpsByTenAFrame) {
  Start("", 4);
  SceneObject& widget = world->CreateObject("Bar");
  ProgressBar& bar = widget.AddComponent<ProgressBar>();
  // A value other than zero, so that the reset on the first frame can be seen.
  bar.SetValue(40);
  SceneObject& o = world->CreateObject("Progress");
  LevelProgressBar& progress = o.AddComponent<LevelProgressBar>();
  progress.progressBarObj = &widget;
  world->Step(0.01f);
  EXPECT_EQ(bar.Value(), 0) << "reset on its first frame";
  progress.numeratorTarget = 0.35f;  // as the hero writes it
  world->Step(0.01f);
  // No denominator has been set, and 0.35 shows as 35, a percentage of one. The move is smaller
  // than 10, so it is made in a single frame.
  EXPECT_NEAR(bar.Value(), 35, 1e-3);
  progress.SetDenominator(100);
  progress.SetNumerator(50);
  world->Step(0.01f);
  // The target is 50 but a frame adds at most 10: 0.35 + 10 = 10.35. Out of the new denominator of
  // 100, the bar shows the same figure.
  EXPECT_NEAR(progress.numerator, 10.35f, 1e-3);
  EXPECT_NEAR(bar.Value(), 10.35f, 1e-3);
  progress.IncrementNumeratorBy(5);
  world->Step(0.01f);
  // 10.35 + 5 = 15.35, within one frame's limit. Had the 5 been added to the pending target of 50,
  // this frame would have reached 20.35 instead.
  EXPECT_NEAR(progress.numerator, 15.35f, 1e-3) << "the target is the shown value plus 5";
}

}  // namespace
}  // namespace ql
