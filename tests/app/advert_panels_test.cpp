/*
 * Drives the simulated publisher's advert panels inside a bare World with a 1080 by 1920 UiSystem,
 * with no game running. MakeAdvertPanels turns the world into a presenter callback, which a test
 * either calls directly with a resume function or hands to a SimulatedPublisher. Time moves only
 * through world.Step, so countdowns and removals are checked after an exact number of frames. The
 * cohort test also goes through KestrelSdk, whose services are shared by the whole process and are
 * cleared at its end.
 */
#include "app/advert_panels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/screen_buttons.h"
#include "engine/core/world.h"
#include "engine/prefs/preferences_service.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/register_game_types.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql {
namespace {

TEST(AdvertPanels, AnInterstitialClosesOnlyAfterItsCountdownAndThenResumesTheFlowOnce) {
  World world;
  UiSystem& ui = world.AddService(std::make_unique<UiSystem>(world));
  ui.SetScreenSize(1080, 1920);
  const auto present = MakeAdvertPanels(world);
  int resumed = 0;
  present(SimulatedPublisher::AdKind::Interstitial, [&] { ++resumed; });
  // A whole tap on the close button, at the middle of the screen's width, followed by one frame so
  // that its effects show before the next check.
  auto tapClose = [&] {
    ui.PointerDown(1, {540, 422});
    ui.PointerUp(1, {540, 422});
    world.Step(1.0f / 60);
  };
  world.Step(1.0f / 60);
  EXPECT_TRUE(ui.IsOverInterface({540, 1500})) << "the panel covers the game";
  tapClose();
  EXPECT_EQ(resumed, 0) << "not before the countdown ends";
  // 200 frames of 1/60 s are about 3.3 s, enough for the countdown to run out.
  for (int i = 0; i < 200; ++i) world.Step(1.0f / 60);
  tapClose();
  // The second tap lands where the button was, so a flow resumed twice would show up as a count of
  // 2.
  tapClose();
  EXPECT_EQ(resumed, 1);
  world.Step(1.0f / 60);
  EXPECT_EQ(world.FindByName("AdvertPanel"), nullptr);
}

// The automated player in the window leaves an interstitial by its close button; it must find
// that button only once the countdown lets it be pressed, and then exactly where it is drawn.
TEST(AdvertPanels, TheCloseButtonIsFoundOnlyOnceItCanBePressed) {
  World world;
  UiSystem& ui = world.AddService(std::make_unique<UiSystem>(world));
  ui.SetScreenSize(1080, 1920);
  int resumed = 0;
  MakeAdvertPanels(world)(SimulatedPublisher::AdKind::Interstitial, [&] { ++resumed; });
  world.Step(1.0f / 60);
  EXPECT_FALSE(FindVisibleButton(world, {kAdvertCloseLabel})) << "still counting down";
  for (int i = 0; i < 200; ++i) world.Step(1.0f / 60);
  // The point found is tapped unchanged, so the test fails if it lies off the button that takes
  // the press.
  const std::optional<Vec2> close = FindVisibleButton(world, {kAdvertCloseLabel});
  ASSERT_TRUE(close);
  ui.PointerDown(1, *close);
  ui.PointerUp(1, *close);
  world.Step(1.0f / 60);
  EXPECT_EQ(resumed, 1);
}

TEST(AdvertPanels, TheCrossPromotionLeavesTheEndScreenFreeAndGoesWhenHidden) {
  World world;
  UiSystem& ui = world.AddService(std::make_unique<UiSystem>(world));
  ui.SetScreenSize(1080, 1920);
  SimulatedPublisher publisher;
  publisher.SetPresenter(MakeAdvertPanels(world));
  publisher.SetCrossPromoHider(MakeCrossPromoHider(world));
  publisher.ShowCrossPromo();
  world.Step(1.0f / 60);
  EXPECT_NE(world.FindByName("CrossPromoStrip"), nullptr);
  EXPECT_FALSE(ui.IsOverInterface({540, 1100})) << "the end screen's card and button stay free";
  // The bottom band belongs to the banner: no tile reaches into it.
  ui.Layout();
  const SceneObject* strip = world.FindByName("CrossPromoStrip");
  ASSERT_NE(strip, nullptr);
  int tiles = 0;
  for (const Transform* tile : strip->GetTransform().Child(0)->Children()) {
    ++tiles;
    // Screen y grows upward from the bottom edge, so a tile clears the band when even its lowest
    // corner is at kBannerBandHeight or higher.
    for (const Vec2& corner : tile->Object().Get<UiRect>()->ScreenCorners())
      EXPECT_GE(corner.y, kBannerBandHeight) << "tile " << tiles;
  }
  // Without this count the loop above would pass on a strip that has no tiles.
  EXPECT_EQ(tiles, 3);
  publisher.HideCrossPromo();
  world.Step(1.0f / 60);
  EXPECT_EQ(world.FindByName("CrossPromoStrip"), nullptr);
  publisher.HideCrossPromo();  // nothing left to hide
}

// The debug menu's cohort button opens this dialog; its list forces the chosen cohort.
TEST(AdvertPanels, TheCohortMenuListsTheCohortsAndForcesTheChosenOne) {
  RegisterGameTypes();
  char pattern[] = "/tmp/ql-cohort-menu-XXXXXX";
  const std::filesystem::path profile = mkdtemp(pattern);
  auto publisher = std::make_shared<SimulatedPublisher>();
  KestrelSdk::SetServices(publisher);
  {
    // The inner scope destroys the world before the services are cleared and the profile directory
    // is deleted.
    World world;
    world.AddService(std::make_unique<PreferencesService>(profile));
    UiSystem& ui = world.AddService(std::make_unique<UiSystem>(world));
    ui.SetScreenSize(1080, 1920);
    publisher->SetPresenter(MakeAdvertPanels(world));
    KestrelSdk::ShowCohortDebugMenu();
    world.Step(1.0f / 60);
    UiDropdown* list = world.FindFirst<UiDropdown>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->options, (std::vector<std::string>{"NoCohort", "Control", "CounterABv1point6",
                                                       "CheckpointRVV2"}));
    // Values are zero-based indices into the options, so 3 picks the fourth entry, CheckpointRVV2.
    list->SetValue(3);
    EXPECT_EQ(publisher->GetPlayerCohort(), "CheckpointRVV2");
  }
  // Drops the process-wide reference to this publisher, so that later tests don't inherit it.
  KestrelSdk::SetServices(nullptr);
  std::filesystem::remove_all(profile);
}

}  // namespace
}  // namespace ql
