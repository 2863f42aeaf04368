// Whole-game acceptance of how a level ends, played on the shipped game through the touch
// screen. Lost: a bot walks up to the hero, the player shoots the hostage, a bot walks into
// the hostage; each ends the level once, shows the failure screen (its hostage variant when
// a hostage died) with the cross promotion one second later, keeps the level number, and
// reloads the level from the failure screen's button, behind an interstitial or not as the
// cohort and the level say. The hostage cases play levels made of a shipped hostage section,
// trimmed so that the case comes first. Won: a level with nothing but the way to the finish
// shows the success screen a second later and moves on, by its button or by itself.
#include "engine/ui/text_label.h"
#include "game/enemies/hostage.h"
#include "game/hero/bow.h"
#include "tests/app/shipped_game.h"

namespace ql::test {
namespace {

enum class Loss { BotReachesTheHero, HostageShot, HostageKilledByABot };

struct LostCase {
  const char* name;
  Loss loss;
  const char* cohort;
  int level;
  int interstitials;  // before the reload
};

class LostLevel : public ShippedGame, public ::testing::WithParamInterface<LostCase> {
 protected:
  // The chained hostage's section without its bots: the hostage is the first target.
  std::shared_ptr<SectionVariant> LoneHostage() {
    auto s = Section("straight_medium_chained");
    if (!s) return s;
    s->bots.clear();
    for (auto& h : s->hostages) h.attackingBotIndexes.clear();
    return s;
  }
  // The same section with one bot, behind the hostage, that walks straight into her.
  std::shared_ptr<SectionVariant> BotWalksIntoTheHostage() {
    auto s = Section("straight_medium_chained");
    if (!s || s->bots.size() < 2 || s->hostages.empty()) return nullptr;
    SectionVariant::Bot bot = s->bots[1];
    const Vec3 hostage = s->hostages[0].position;
    bot.moveToPoint = Vec3(hostage.x - bot.position.x, 0, hostage.z - bot.position.z);
    s->bots = {bot};
    s->hostages.resize(1);
    s->hostages[0].attackingBotIndexes = {0};
    return s;
  }

  // Taps on the hostage's chest whenever the bow can fire, until the level ends.
  bool ShootTheHostage(double limit) {
    return RunUntil(
        [&] {
          if (gameOverAt >= 0) return true;
          const SceneObject* hero = world->FindWithTag("Player");
          const Bow* bow = hero ? hero->Get<Bow>() : nullptr;
          const Hostage* hostage = world->FindFirst<Hostage>();
          if (!bow || !hostage || bow->GetBowState() != BowState::ReadyToFire) return false;
          const Vec3 chest = hostage->GetTransform().Position() + Vec3(0, 11, 0);
          if (glm::distance(chest, bow->GetTransform().Position()) > 160) return false;
          if (const auto at = OnScreen(chest)) Tap(*at);
          return false;
        },
        limit);
  }
};

TEST_P(LostLevel, EndsWithTheFailureScreenASecondLaterAndReloadsAsTheCohortSays) {
  const LostCase& c = GetParam();
  Open(c.cohort, c.level);
  if (c.loss == Loss::HostageShot)
    ReplaceLevel(c.level, {Section("start_pad_empty"), LoneHostage(), Section("finish_pad_empty")});
  if (c.loss == Loss::HostageKilledByABot)
    ReplaceLevel(c.level, {Section("start_pad_empty"), BotWalksIntoTheHostage(),
                           Section("finish_pad_empty")});
  ASSERT_TRUE(RunUntil([&] { return gameLoads == 1; }, 2)) << "the splash hands over";
  RunSeconds(1);
  TapToStart();
  if (c.loss == Loss::HostageShot) {
    ASSERT_TRUE(ShootTheHostage(60)) << "the level never ended";
  } else {
    ASSERT_TRUE(RunUntil([&] { return gameOverAt >= 0; }, 90)) << "the level never ended";
  }
  EXPECT_FALSE(gameOverWon);
  EXPECT_EQ(hostageKilled, c.loss != Loss::BotReachesTheHero);
  if (c.loss != Loss::BotReachesTheHero) {
    const Hostage* hostage = world->FindFirst<Hostage>();
    ASSERT_NE(hostage, nullptr);
    // A bot's touch marks her killed; an arrow leaves her state as it was.
    EXPECT_EQ(hostage->IsHostageDead, c.loss == Loss::HostageKilledByABot);
  }
  ScreenController* screens = Screens();
  ASSERT_NE(screens, nullptr);
  SceneObject* failure = screens->gameOverFailure.Get();
  SceneObject* hostageVariant = screens->gameOverHostageKilledUI.Get();
  SceneObject* defaultVariant = screens->gameOverDefaultUI.Get();
  ASSERT_TRUE(failure && hostageVariant && defaultVariant);

  RunUntil([&] { return Now() >= gameOverAt + 0.9; }, 5);
  EXPECT_FALSE(failure->ActiveInHierarchy()) << "not before a second has passed";
  EXPECT_EQ(publisher->crossPromoShown, 0);
  RunUntil([&] { return Now() >= gameOverAt + 1.1; }, 5);
  EXPECT_TRUE(failure->ActiveInHierarchy());
  EXPECT_EQ(hostageVariant->ActiveInHierarchy(), c.loss != Loss::BotReachesTheHero);
  EXPECT_EQ(defaultVariant->ActiveInHierarchy(), c.loss == Loss::BotReachesTheHero);
  EXPECT_FALSE(screens->gameOverSuccess->ActiveInHierarchy());
  EXPECT_EQ(publisher->crossPromoShown, 1);
  EXPECT_EQ(SavedLevel(), c.level) << "a loss keeps the level";

  RunSeconds(3);
  EXPECT_EQ(gameLoads, 1) << "the failure screen waits for its button";
  publisher->holdInterstitials = true;
  ASSERT_TRUE(PressButton("TRY AGAIN"));
  EXPECT_EQ(publisher->crossPromoHidden, 1);
  EXPECT_EQ(publisher->interstitials, c.interstitials);
  if (c.interstitials) {
    EXPECT_EQ(gameLoads, 1) << "the advert holds the reload back";
    ASSERT_TRUE(publisher->heldInterstitial);
    publisher->heldInterstitial();
    Step();
  }
  EXPECT_EQ(gameLoads, 2);
  EXPECT_EQ(GameController::Instance()->CurrentLevelNumber(), c.level) << "the same level again";
}

INSTANTIATE_TEST_SUITE_P(
    Acceptance, LostLevel,
    ::testing::Values(
        LostCase{"BotReachesTheHeroOnOnboardingLevel2", Loss::BotReachesTheHero, "", 2, 0},
        LostCase{"BotReachesTheHeroOnLevel3", Loss::BotReachesTheHero, "", 3, 1},
        LostCase{"BotReachesTheHeroOnLevel2OfTheCounterCohort", Loss::BotReachesTheHero,
                 "CounterABv1point6", 2, 1},
        LostCase{"HostageShotOnOnboardingLevel2", Loss::HostageShot, "", 2, 0},
        LostCase{"HostageShotOnLevel4", Loss::HostageShot, "CounterABv1point6", 4, 1},
        LostCase{"HostageKilledByABotOnLevel3", Loss::HostageKilledByABot, "", 3, 1},
        LostCase{"HostageKilledByABotInTheNoEndScreenCohort", Loss::HostageKilledByABot,
                 "CheckpointFSVeryLongLevelNoEndScreen", 5, 1}),
    [](const ::testing::TestParamInfo<LostCase>& info) { return std::string(info.param.name); });

// ---- the other end: a level won at the finish line

struct WonCase {
  const char* name;
  const char* cohort;
  int level;
  bool continueButton;
  int interstitials;
};

class WonLevel : public ShippedGame, public ::testing::WithParamInterface<WonCase> {};

TEST_P(WonLevel, ShowsTheSuccessScreenASecondLaterAndMovesOnAsTheCohortSays) {
  const WonCase& c = GetParam();
  Open(c.cohort, c.level);
  // Nothing stands between the hero and the finish.
  ReplaceLevel(c.level, {Section("start_pad_empty"), Section("finish_pad_empty")});
  ASSERT_TRUE(RunUntil([&] { return gameLoads == 1; }, 2));
  RunSeconds(1);
  TapToStart();
  ASSERT_TRUE(RunUntil([&] { return gameOverAt >= 0; }, 60)) << "the hero never got there";
  EXPECT_TRUE(gameOverWon);
  EXPECT_EQ(SavedLevel(), c.level + 1) << "a win moves the level on";
  ScreenController* screens = Screens();
  ASSERT_NE(screens, nullptr);
  SceneObject* success = screens->gameOverSuccess.Get();
  ASSERT_NE(success, nullptr);
  RunUntil([&] { return Now() >= gameOverAt + 0.9; }, 5);
  EXPECT_FALSE(success->ActiveInHierarchy());
  RunUntil([&] { return Now() >= gameOverAt + 1.1; }, 5);
  EXPECT_TRUE(success->ActiveInHierarchy());
  EXPECT_FALSE(screens->gameOverFailure->ActiveInHierarchy());
  EXPECT_EQ(publisher->crossPromoShown, 1);
  const std::string title = "LEVEL " + std::to_string(c.level) + " COMPLETE";
  bool titled = false;
  for (const TextLabel* label : success->GetAllInChildren<TextLabel>())
    titled = titled || label->Text() == title;
  EXPECT_TRUE(titled) << "the level just won: " << title;
  EXPECT_EQ(FindVisibleButton(*world, {"CONTINUE"}).has_value(), c.continueButton);

  publisher->holdInterstitials = true;
  if (c.continueButton) {
    RunSeconds(3);
    EXPECT_EQ(gameLoads, 1) << "the success screen waits for its button";
    ASSERT_TRUE(PressButton("CONTINUE"));
  } else {
    // It goes by itself, 3 s after the end.
    RunUntil([&] { return Now() >= gameOverAt + 2.95; }, 5);
    EXPECT_EQ(gameLoads, 1);
    RunUntil([&] { return Now() >= gameOverAt + 3.05; }, 5);
  }
  EXPECT_EQ(publisher->interstitials, c.interstitials);
  if (c.interstitials) {
    EXPECT_EQ(gameLoads, 1) << "the advert holds the reload back";
    ASSERT_TRUE(publisher->heldInterstitial);
    publisher->heldInterstitial();
    Step();
  }
  EXPECT_EQ(gameLoads, 2);
  EXPECT_EQ(GameController::Instance()->CurrentLevelNumber(), c.level + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Acceptance, WonLevel,
    ::testing::Values(WonCase{"OnboardingLevel1MovesOnAtOnce", "", 1, true, 0},
                      WonCase{"OnboardingLevel2MovesOnBehindAnAdvert", "", 2, true, 1},
                      WonCase{"Level1OfTheCounterCohortMovesOnBehindAnAdvert", "CounterABv1point6",
                              1, true, 1},
                      WonCase{"NoEndScreenCohortMovesOnByItselfWithoutAnAdvert",
                              "CheckpointFSVeryLongLevelNoEndScreen", 6, false, 0}),
    [](const ::testing::TestParamInfo<WonCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ql::test
