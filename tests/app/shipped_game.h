// The shipped game in the test's own process: the data of the source tree, every engine
// service in its headless form, a fresh profile and the start-up scene, which hands over to
// the game scene as the program's does. The publisher counts adverts and the cross
// promotion, and can hold an interstitial open to show that the flow waits for it. The test
// plays through the touch screen's finger notifications, at the program's headless frame
// rate, and may swap in levels made of shipped sections before the game scene first loads.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/engine_services.h"
#include "app/register_types.h"
#include "app/screen_buttons.h"
#include "engine/assets/asset_library.h"
#include "engine/assets/named_assets.h"
#include "engine/input/input_service.h"
#include "engine/prefs/preferences_service.h"
#include "engine/render/camera.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_assets.h"
#include "game/flow/screen_controller.h"
#include "game/runtime/constants.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql::test {

class CountingPublisher : public SimulatedPublisher {
 public:
  using SimulatedPublisher::SimulatedPublisher;
  int interstitials = 0, crossPromoShown = 0, crossPromoHidden = 0, levelsFinished = 0;
  bool holdInterstitials = false;
  std::function<void()> heldInterstitial;

  void ShowInterstitial(std::function<void()> onComplete) override {
    ++interstitials;
    if (holdInterstitials)
      heldInterstitial = std::move(onComplete);
    else
      SimulatedPublisher::ShowInterstitial(std::move(onComplete));
  }
  void ShowCrossPromo() override {
    ++crossPromoShown;
    SimulatedPublisher::ShowCrossPromo();
  }
  void HideCrossPromo() override {
    ++crossPromoHidden;
    SimulatedPublisher::HideCrossPromo();
  }
  void OnGameFinished(bool won, double score, const std::string& level) override {
    ++levelsFinished;
    SimulatedPublisher::OnGameFinished(won, score, level);
  }
};

struct ShippedGame : ::testing::Test {
  static constexpr float kFrame = 1.0f / 60.0f;  // the program's headless frame

  std::filesystem::path profile;
  std::shared_ptr<CountingPublisher> publisher;
  std::unique_ptr<World> world;
  std::unique_ptr<AssetLibrary> library;
  Services services;
  int gameLoads = 0;
  // What the current game scene's bus said, with the game time of the first "OnGameOver".
  bool hostageKilled = false;
  double gameOverAt = -1;
  bool gameOverWon = false;

  void SetUp() override {
    RegisterAllTypes();
    char pattern[] = "/tmp/ql-shipped-XXXXXX";
    profile = mkdtemp(pattern);
  }
  void TearDown() override {
    library.reset();
    world.reset();
    KestrelSdk::SetServices(nullptr);
    std::filesystem::remove_all(profile);
  }

  // The start-up scene of a player of this cohort at this level; the game scene follows
  // within a second of RunSeconds.
  void Open(const std::string& cohort, int level, const std::string& lang = "English") {
    PublisherSettings settings;
    settings.cohort = cohort;
    publisher = std::make_shared<CountingPublisher>(settings);
    KestrelSdk::SetServices(publisher);
    world = std::make_unique<World>();
    library = std::make_unique<AssetLibrary>(*world, QL_SOURCE_DATA_DIR);
    world->AddService(std::make_unique<NamedAssets>(*library));
    PreferencesStore& prefs =
        world->AddService(std::make_unique<PreferencesService>(profile)).Store();
    prefs.SetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, level);
    services = InstallServices(*world, QL_SOURCE_DATA_DIR, false, lang);
    const auto scenes = library->Asset<SceneList>(AssetLibrary::kSceneListPath);
    ASSERT_TRUE(scenes && scenes->scenes.size() > 1);
    world->SetSceneBuilder([this, scenes](World&, int index) {
      ASSERT_TRUE(library->BuildScene(scenes->scenes[static_cast<std::size_t>(index)]));
    });
    world->sceneLoaded.Add([this](int index) {
      if (index != 1) return;
      ++gameLoads;
      hostageKilled = false;
      gameOverAt = -1;
      EventManager::StartListening(Events::OnHostageKilled,
                                   [this](const EventPayload&) { hostageKilled = true; });
      EventManager::StartListening(Events::OnGameOver, [this](const EventPayload& data) {
        if (gameOverAt >= 0) return;
        gameOverAt = world->Time().Time();
        const bool* won = std::any_cast<bool>(&data);
        gameOverWon = won && *won;
      });
    });
    world->LoadSceneNow(0);
  }

  // Plays this level in place of the authored level n (also where the onboarding cohorts
  // would play their simpler level n); call between Open and the game scene.
  void ReplaceLevel(int n, std::vector<std::shared_ptr<SectionVariant>> sections) {
    GameController* controller = GameController::Instance();
    ASSERT_NE(controller, nullptr);
    auto level = std::make_shared<LevelObjectV2>();
    for (auto& s : sections) level->sections.push_back({std::move(s), Vec3(0)});
    auto list = std::make_shared<LevelObjectV2List>(*controller->levelObjectsV2);
    ASSERT_GE(static_cast<int>(list->levelObjects.size()), n);
    list->levelObjects[static_cast<std::size_t>(n - 1)] = level;
    controller->levelObjectsV2 = list;
    if (n == 1) controller->simplerOnboardingLevel1 = level;
    if (n == 2) controller->simplerOnboardingLevel2 = level;
  }
  // A copy of a shipped section, to be changed by the test.
  std::shared_ptr<SectionVariant> Section(const std::string& name) {
    const auto shipped = library->Asset<SectionVariant>("sections/" + name + ".json");
    EXPECT_NE(shipped, nullptr) << name;
    return shipped ? std::make_shared<SectionVariant>(*shipped) : nullptr;
  }

  double Now() const { return world->Time().Time(); }
  void Step() { world->Step(kFrame); }
  void RunSeconds(double seconds) {
    const double until = world->Time().UnscaledTime() + seconds;
    while (world->Time().UnscaledTime() < until - 1e-6) Step();
  }
  // Steps until done() or the limit (of unscaled seconds); false at the limit.
  bool RunUntil(const std::function<bool()>& done, double limit) {
    const double until = world->Time().UnscaledTime() + limit;
    while (!done()) {
      if (world->Time().UnscaledTime() >= until) return false;
      Step();
    }
    return true;
  }

  void Tap(Vec2 at) {
    static std::int64_t contact = 100;
    services.input->InjectDown(InputSource::Script, contact, at);
    services.input->InjectUp(InputSource::Script, contact, at);
    ++contact;
  }
  // The middle of the screen, where nothing of the interface lies before the start.
  void TapToStart() {
    const Vec2 size = services.input->ScreenSize();
    Tap({size.x * 0.5f, size.y * 0.45f});
  }
  // Where a world point shows on the screen, or nothing behind the camera.
  std::optional<Vec2> OnScreen(const Vec3& point) const {
    const Camera* camera = Camera::Main(*world);
    if (!camera) return std::nullopt;
    const Vec3 p = camera->WorldToScreenPoint(point, services.input->ScreenSize());
    if (p.z <= camera->NearClip()) return std::nullopt;
    return Vec2(p.x, p.y);
  }
  // Taps the interface button that reads one of these words; false when none is visible.
  bool PressButton(std::string_view words) {
    const auto at = FindVisibleButton(*world, {words});
    if (!at) return false;
    Tap(*at);
    Step();
    Step();
    return true;
  }

  ScreenController* Screens() const { return world->FindFirst<ScreenController>(); }
  int SavedLevel() const {
    return world->Service<PreferencesService>()->Store().GetInt(
        HalvikConstants::KEY_CURRENT_LEVEL_NULBER, 0);
  }
};

}  // namespace ql::test
