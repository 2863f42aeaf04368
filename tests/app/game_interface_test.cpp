// The game's interface as shipped: the checkpoint panel's buttons do what their words say in
// every language, and every text of the start-up and game scenes has a translation in every
// language the game ships.
#include <set>

#include "engine/services/localization.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/text_label.h"
#include "engine/ui/translated_text.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/flow/check_point.h"
#include "game/flow/level_labels.h"
#include "game/flow/ui_check_point_controller.h"
#include "game/hero/door.h"
#include "game/progression/settings_handler.h"
#include "game/runtime/level_hud.h"
#include "tests/app/shipped_game.h"

namespace ql::test {
namespace {
namespace fs = std::filesystem;

struct PanelCase {
  const char* name;
  const char* lang;
  const char* lookAroundShows;  // the hide button's words in that language
};

class CheckpointPanel : public ShippedGame, public ::testing::WithParamInterface<PanelCase> {
 protected:
  bool Targets(const CheckPoint* cp) const {
    for (const Ref<ITarget>& t : GameController::Instance()->activeTargets)
      if (t.Get() == cp) return true;
    return false;
  }
};

TEST_P(CheckpointPanel, ButtonsHideShowAndLeaveTheCheckpoint) {
  const PanelCase& c = GetParam();
  Open("CheckpointRVV2", 4, c.lang);  // a generated level with checkpoints
  ASSERT_TRUE(RunUntil([&] { return gameLoads == 1; }, 2));
  Step();
  UICheckPointController* ui = UICheckPointController::Instance();
  ASSERT_NE(ui, nullptr);
  FadeGroup* panel = ui->m_CanvasGroup.Get();
  SceneObject* returnButton = ui->m_ReturnButton.Get();
  ASSERT_TRUE(panel && returnButton);
  CheckPoint* checkpoint = world->FindFirst<CheckPoint>();
  ASSERT_NE(checkpoint, nullptr);
  ASSERT_TRUE(Targets(checkpoint));
  EXPECT_FALSE(returnButton->ActiveSelf());

  checkpoint->WhileMinDistanceReached();  // as the hero reports it when he stops there
  RunSeconds(3.1);                        // the title, then the panel fades in
  ASSERT_NEAR(panel->alpha, 1, 1e-3);
  EXPECT_TRUE(LevelHud::IsCovered(*world)) << "the panel stands alone";
  ASSERT_TRUE(PressButton("LOOK AROUND"));
  RunSeconds(1.05);
  EXPECT_NEAR(panel->alpha, 0, 1e-3);
  EXPECT_FALSE(panel->interactable);
  EXPECT_TRUE(returnButton->ActiveInHierarchy()) << "the way back to the panel";
  EXPECT_FALSE(FindVisibleButton(*world, {"CONTINUE"}).has_value());
  EXPECT_TRUE(Targets(checkpoint)) << "the hero still rests";

  ASSERT_TRUE(PressButton("BACK TO CHECKPOINT"));
  RunSeconds(1.05);
  EXPECT_NEAR(panel->alpha, 1, 1e-3);
  EXPECT_FALSE(returnButton->ActiveSelf());

  ASSERT_TRUE(PressButton("CONTINUE"));
  RunSeconds(1.05);
  EXPECT_NEAR(panel->alpha, 0, 1e-3);
  EXPECT_FALSE(returnButton->ActiveSelf()) << "nothing to go back to once left";
  EXPECT_FALSE(Targets(checkpoint)) << "the hero runs on";
  EXPECT_FALSE(LevelHud::IsCovered(*world)) << "the HUD is back for the run";
  EXPECT_TRUE(checkpoint->m_ExitDoor->IsOpen());

  // The words on the screen are the language's.
  std::set<std::string> shown;
  for (const TranslatedText* t : world->FindAll<TranslatedText>(true))
    if (const TextLabel* label = t->Get<TextLabel>()) shown.insert(label->Text());
  EXPECT_EQ(shown.count(c.lookAroundShows), 1u);
}

INSTANTIATE_TEST_SUITE_P(Languages, CheckpointPanel,
                         ::testing::Values(PanelCase{"English", "English", "LOOK AROUND"},
                                           PanelCase{"Chinese", "Chinese", "四处看看"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShippedGame, EveryInterfaceTextHasATranslationInEveryShippedLanguage) {
  Open("", 3);
  std::vector<std::string> keys;  // of the start-up scene, then of the game scene
  auto collect = [&] {
    for (const TranslatedText* t : world->FindAll<TranslatedText>(true)) keys.push_back(t->key);
  };
  collect();
  ASSERT_TRUE(RunUntil([&] { return gameLoads == 1; }, 2));
  collect();
  std::vector<Localization::Table> tables;
  for (const auto& entry : fs::directory_iterator(fs::path(QL_SOURCE_DATA_DIR) / "i18n")) {
    std::vector<std::string> problems;
    auto table = Localization::ReadTable(entry.path(), problems);
    ASSERT_TRUE(table.has_value()) << entry.path();
    tables.push_back(std::move(*table));
  }
  ASSERT_GE(tables.size(), 2u);
  std::string missing;
  for (const std::string& key : keys)
    for (const auto& table : tables)
      if (!table.texts.count(key)) missing += " " + table.code + ":" + key;
  EXPECT_GT(keys.size(), 20u) << "the screens, the hint, the checkpoint title and panel";
  EXPECT_EQ(missing, "");
}

// The settings button sits over the game world: tapping it opens the panel and does not
// start the level; the next tap in the world closes the panel (and, being outside the
// interface, is the level's first touch).
TEST_F(ShippedGame, TheSettingsButtonOpensItsPanelWithoutStartingTheLevel) {
  Open("", 3);
  ASSERT_TRUE(RunUntil([&] { return gameLoads == 1; }, 2));
  RunSeconds(0.5);
  SettingsHandler* settings = world->FindFirst<SettingsHandler>();
  ScreenController* screens = Screens();
  ASSERT_TRUE(settings && screens);
  ASSERT_FALSE(settings->childList.empty());
  const Transform& panel = settings->childList.front()->GetTransform();
  // The settings button is the handler's own button, not one of the panel's switches.
  const UiButton* button = nullptr;
  for (const UiButton* b : settings->Object().GetAllInChildren<UiButton>(true))
    if (!b->GetTransform().IsChildOf(panel)) button = b;
  ASSERT_NE(button, nullptr);
  const auto corners = button->Object().Get<UiRect>()->ScreenCorners();
  Tap((corners[0] + corners[2]) * 0.5f);
  RunSeconds(0.2);
  EXPECT_TRUE(settings->isSettingsOpen);
  EXPECT_FALSE(screens->IsGameStarted) << "a tap on the interface never starts the level";
  TapToStart();
  RunSeconds(0.2);
  EXPECT_FALSE(settings->isSettingsOpen);
  EXPECT_TRUE(screens->IsGameStarted);
}

// The level badges of the HUD hold their numbers inside the round badge, clear of its rim,
// up to the game's last level.
struct BadgeCase {
  const char* name;
  int level;
};
class LevelBadges : public ShippedGame, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(LevelBadges, TheNumbersFitTheirBadges) {
  const BadgeCase& c = GetParam();
  Open("", c.level);
  ASSERT_TRUE(RunUntil([&] { return gameLoads == 1; }, 2));
  Step();
  world->Service<UiSystem>()->Layout();
  std::vector<TextLabel*> badges;
  if (auto* current = world->FindFirst<CurrentLevelNumber>()) badges.push_back(current->Get<TextLabel>());
  if (auto* next = world->FindFirst<NextLevelNumber>()) badges.push_back(next->Get<TextLabel>());
  ASSERT_EQ(badges.size(), 2u);
  ASSERT_TRUE(badges[0] && badges[1]);
  EXPECT_EQ(badges[0]->Text(), std::to_string(c.level));
  EXPECT_EQ(badges[1]->Text(), std::to_string(c.level + 1));
  for (TextLabel* label : badges) {
    const UiRect* box = label->Get<UiRect>();
    const UiRect* badge = box->GetTransform().Parent()->Parent()->Object().Get<UiRect>();
    const TextLayoutResult& layout = label->Layout();
    EXPECT_LE(layout.extent.x, box->Width() + 1e-3f) << label->Text();
    EXPECT_LE(box->Width(), badge->Width() * 0.8f) << "the text keeps clear of the rim";
    EXPECT_GE(layout.fontSize, 16) << label->Text() << " stays readable";
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelBadges,
                         ::testing::Values(BadgeCase{"OneDigit", 1}, BadgeCase{"FourDigits", 1234},
                                           BadgeCase{"SixDigits", 123456}, BadgeCase{"UpToAMillion", 999999}),
                         [](const auto& info) { return std::string(info.param.name); });

// The end screens stand alone: the HUD fades out under them and takes no taps.
TEST_F(ShippedGame, TheEndScreensHideTheHud) {
  Open("", 3);
  ASSERT_TRUE(RunUntil([&] { return gameLoads == 1; }, 2));
  RunSeconds(0.5);
  std::vector<FadeGroup*> huds;
  for (LevelHud* hud : world->FindAll<LevelHud>()) huds.push_back(hud->Get<FadeGroup>());
  ASSERT_GE(huds.size(), 3u) << "the level bar, the zoning bar and the settings gear";
  for (FadeGroup* group : huds) ASSERT_TRUE(group && group->alpha == 1);
  EventManager::TriggerEvent(Events::OnGameOver, false);
  RunSeconds(0.9);
  EXPECT_FALSE(LevelHud::IsCovered(*world)) << "the HUD stays until the end screen shows";
  RunSeconds(0.5);
  for (FadeGroup* group : huds) {
    EXPECT_EQ(group->alpha, 0) << group->Object().Name();
    EXPECT_FALSE(group->interactable) << group->Object().Name();
  }
}

}  // namespace
}  // namespace ql::test
