// A world for the game controller's tests: preferences in a temporary folder, simulated
// publisher services, and a game scene holding the event bus and the hero.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/prefs/preferences_service.h"
#include "game/flow/game_controller.h"
#include "game/register_game_types.h"
#include "game/runtime/event_delegate_manager.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql::test {

struct ControllerWorld : ::testing::Test {
  std::filesystem::path dir;
  std::unique_ptr<World> world;
  std::shared_ptr<SimulatedPublisher> publisher;
  GameController* controller = nullptr;

  // Builds the world and the controller; the game scene puts the hero at heroAt.
  void Open(Vec3 heroAt) {
    RegisterGameTypes();
    char pattern[] = "/tmp/ql-flow-XXXXXX";
    dir = mkdtemp(pattern);
    PublisherSettings settings;
    settings.analyticsLog = dir / "analytics.jsonl";
    publisher = std::make_shared<SimulatedPublisher>(settings);
    KestrelSdk::SetServices(publisher);
    world = std::make_unique<World>();
    world->AddService(std::make_unique<PreferencesService>(dir));
    world->SetSceneBuilder([heroAt](World& w, int index) {
      if (index != 1) return;
      SceneObject& bus = w.CreateObject("Bus");
      bus.AddComponent<EventManager>();
      bus.AddComponent<EventDelegateManager>();
      SceneObject& hero = w.CreateObject("Hero");
      hero.SetTag("Player");
      hero.GetTransform().SetPosition(heroAt);
      hero.AddComponent<Hero>();
    });
    controller = GameController::Instance();
  }
  void TearDown() override {
    world.reset();
    KestrelSdk::SetServices(nullptr);
    std::filesystem::remove_all(dir);
  }
  PreferencesStore& Prefs() { return world->Service<PreferencesService>()->Store(); }
  void UseLevels(std::vector<std::shared_ptr<LevelObjectV2>> levels) {
    controller->levelObjectsV2 = std::make_shared<LevelObjectV2List>();
    controller->levelObjectsV2->levelObjects = std::move(levels);
  }
  void Play(int level) {
    Prefs().SetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, level);
    world->LoadSceneNow(1);
  }
};

}  // namespace ql::test
