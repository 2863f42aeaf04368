/*
 * Drives the cohort dropdown and the web address check, the first in a small world with simulated
 * publisher services and a temporary preferences folder. The dropdown tests set the publisher's
 * cohort through Open, which builds the selector and runs one frame, then read or change the
 * dropdown and check what reached the publisher, the stored preferences, the log and the
 * controller's cached answers. The address check is a static call and needs no world.
 */
#include "game/flow/cohort_selector.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/prefs/preferences_service.h"
#include "game/flow/game_controller.h"
#include "game/flow/hyper_link_opener.h"
#include "game/register_game_types.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql {
namespace {
namespace fs = std::filesystem;

struct Selector : ::testing::Test {
  fs::path dir;
  std::shared_ptr<SimulatedPublisher> publisher = std::make_shared<SimulatedPublisher>();
  std::unique_ptr<World> world;
  UiDropdown* dropdown = nullptr;
  CohortSelector* selector = nullptr;

  void SetUp() override {
    RegisterGameTypes();
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/ql-cohort-XXXXXX";
    dir = mkdtemp(pattern);
    KestrelSdk::SetServices(publisher);
    world = std::make_unique<World>();
    world->AddService(std::make_unique<PreferencesService>(dir));
  }
  void Open(const std::string& cohort) {
    // The cohort is set before the selector exists and the dropdown is attached before the step,
    // so the first frame finds both.
    publisher->Settings().cohort = cohort;
    SceneObject& o = world->CreateObject("debug");
    dropdown = &o.AddComponent<UiDropdown>();
    selector = &o.AddComponent<CohortSelector>();
    selector->dropdown = dropdown;
    world->Step(0.01f);
  }
  void TearDown() override {
    // The world goes first, while the publisher and the folder behind its preferences still exist.
    world.reset();
    KestrelSdk::SetServices(nullptr);
    fs::remove_all(dir);
  }
};

TEST_F(Selector, ListsNoCohortThenTheEnumAndStartsOnTheCurrentCohort) {
  Open("CheckpointRVV2");
  EXPECT_EQ(dropdown->options, (std::vector<std::string>{"NoCohort", "Control", "CounterABv1point6",
                                                         "CheckpointRVV2"}));
  // NoCohort takes index 0 and pushes the enum up by one, so CheckpointRVV2, the third cohort,
  // sits at 3.
  EXPECT_EQ(dropdown->Value(), 3);
}

TEST_F(Selector, ACohortOutsideTheEnumShowsAsNoCohort) {
  Open("InfiniteLevelsV2");
  EXPECT_EQ(dropdown->Value(), 0);
  EXPECT_EQ(publisher->Settings().cohort, "InfiniteLevelsV2") << "showing it changes nothing";
}

TEST_F(Selector, ChoosingNoCohortClearsTheForcedCohortAndResetsTheSevenKeys) {
  Open("Control");
  GameController* controller = GameController::Instance();
  // Without this true answer in the cache, the false expected after the reset would not prove that
  // the cache was cleared.
  controller->IsCoHortActive(GameConstants::CoHorts::Control);  // cached true
  PreferencesStore& prefs = world->Service<PreferencesService>()->Store();
  const char* keys[] = {"KEY_CAN_PLAY_HAPTIC",
                        "KEY_CAN_PLAY_SOUND",
                        "KEY_CURRENT_LEVEL_NULBER",
                        "KEY_LAST_PALETTE_CHANGE_LEVEL_NUMBER",
                        "KEY_PALETTE_INDEX",
                        "ZONING_BOT_INDEX",
                        "LAST_ZONING_BOT_CHANGED_LEVEL"};
  for (const char* key : keys) prefs.SetInt(key, 5);
  prefs.SetInt("PreviousArrowIndex", 2);
  LogCapture log;
  dropdown->SetValue(0);
  EXPECT_EQ(publisher->Settings().cohort, "");
  // A new store on the same folder knows only what is on disk, so this catches a reset made in
  // memory alone.
  for (const char* key : keys)
    EXPECT_FALSE(PreferencesStore(dir).HasKey(key)) << key << " is reset and saved";
  EXPECT_TRUE(prefs.HasKey("PreviousArrowIndex")) << "other keys stay";
  EXPECT_EQ(log.Count(LogLevel::Info, "Chaning the cohort to -"), 1);
  EXPECT_FALSE(controller->IsCoHortActive(GameConstants::CoHorts::Control))
      << "the cache was cleared";
  dropdown->SetValue(2);
  EXPECT_EQ(publisher->Settings().cohort, "CounterABv1point6");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Chaning the cohort to -CounterABv1point6"));
}

TEST(HyperLinkOpener, OpensOnlyPlainWebAddresses) {
  struct Case {
    const char* url;
    bool opens;
  };
  // The rows with a space or a newline start with an accepted scheme, so the scheme alone is not
  // enough to pass.
  const Case cases[] = {{"https://example.org/privacy", true},
                        {"http://example.org", true},
                        {"file:///etc/passwd", false},
                        {"javascript:alert(1)", false},
                        {"https://example.org/a b", false},
                        {"https://example.org/\n", false},
                        {"", false},
                        {"ftp://example.org", false}};
  for (const Case& c : cases) EXPECT_EQ(HyperLinkOpener::IsWebAddress(c.url), c.opens) << c.url;
}

}  // namespace
}  // namespace ql
