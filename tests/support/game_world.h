// What the tests that run the game controller share: preferences in a temporary folder,
// simulated publisher services that write their analytics log there, a world with the
// preferences service, and a game scene (build index 1) that opens with the event bus and
// its registry of bindings. The controller, created by OpenWorld, survives every load.
// Each fixture adds its own services after OpenWorld and the rest of its game scene in the
// function it passes; the folder is removed with the fixture.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs/preferences_service.h"
#include "game/flow/game_controller.h"
#include "game/register_game_types.h"
#include "game/runtime/event_delegate_manager.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql::test {

// The event bus and the registry of authored bindings, as every game scene holds them.
inline SceneObject& AddEventBus(World& w) {
  SceneObject& bus = w.CreateObject("Bus");
  bus.AddComponent<EventManager>();
  bus.AddComponent<EventDelegateManager>();
  return bus;
}

// P: the kind of publisher services, SimulatedPublisher or a test's own kind of it.
template <class P>
class GameWorldWith {
 public:
  std::filesystem::path dir;
  std::unique_ptr<World> world;
  std::shared_ptr<P> publisher;
  GameController* controller = nullptr;

  // name: the temporary folder's prefix, so that a left-over folder says whose it was.
  explicit GameWorldWith(const std::string& name) {
    RegisterGameTypes();
    std::string pattern = "/tmp/ql-" + name + "-XXXXXX";
    dir = mkdtemp(pattern.data());
  }
  ~GameWorldWith() {
    world.reset();
    KestrelSdk::SetServices(nullptr);
    std::filesystem::remove_all(dir);
  }
  GameWorldWith(const GameWorldWith&) = delete;
  GameWorldWith& operator=(const GameWorldWith&) = delete;

  // The publisher services the controller reads its cohort from at creation: call before
  // OpenWorld (which otherwise makes them with default settings).
  P& UsePublisher(PublisherSettings settings = {}) {
    settings.analyticsLog = dir / "analytics.jsonl";
    publisher = std::make_shared<P>(settings);
    KestrelSdk::SetServices(publisher);
    return *publisher;
  }

  // A fresh world over the same folder (a later run of the game), its game scene the bus
  // followed by what scene adds, and the controller. Nothing is loaded yet.
  World& OpenWorld(std::function<void(World&)> scene = {}) {
    if (!publisher) UsePublisher();
    world.reset();
    world = std::make_unique<World>();
    world->AddService(std::make_unique<PreferencesService>(dir));
    SetGameScene(std::move(scene));
    controller = GameController::Instance();
    return *world;
  }
  // Another game scene from the next load on: the bus, then what scene adds.
  void SetGameScene(std::function<void(World&)> scene) {
    world->SetSceneBuilder([scene = std::move(scene)](World& w, int index) {
      if (index != 1) return;
      AddEventBus(w);
      if (scene) scene(w);
    });
  }

  PreferencesStore& Prefs() { return world->Service<PreferencesService>()->Store(); }
  // The levels the controller builds from, by number from 1.
  void UseLevels(std::vector<std::shared_ptr<LevelObjectV2>> levels) {
    controller->levelObjectsV2 = std::make_shared<LevelObjectV2List>();
    controller->levelObjectsV2->levelObjects = std::move(levels);
  }
  // Builds the game scene for a level, as a player reaching it would.
  void Play(int level) {
    Prefs().SetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, level);
    world->LoadSceneNow(1);
  }
};

using GameWorld = GameWorldWith<SimulatedPublisher>;

}  // namespace ql::test
