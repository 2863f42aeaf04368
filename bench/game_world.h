// The game as a benchmark sees it: a fresh preferences folder, every engine service, and the
// start-up and game scenes loaded and stepped once, so the level (1 unless asked) stands
// built around the hero. The folder goes when the world does.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/engine_services.h"
#include "engine/assets/asset_library.h"
#include "engine/physics/box_collider.h"
#include "engine/prefs/preferences_service.h"
#include "game/runtime/constants.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql {

class BenchGameWorld {
 public:
  explicit BenchGameWorld(float firstFrame, int level = 1) {
    KestrelSdk::SetServices(std::make_shared<SimulatedPublisher>());
    world.AddService(std::make_unique<PreferencesService>(profile_.path))
        .Store()
        .SetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, level);
    InstallServices(world, QL_SOURCE_DATA_DIR, false, "");
    world.SetSceneBuilder([this](World&, int index) {
      library.BuildScene(index == 0 ? "scenes/startup.json" : "scenes/game.json");
    });
    world.LoadSceneNow(0);
    world.LoadSceneNow(1);
    world.Step(firstFrame);
  }
  BenchGameWorld(const BenchGameWorld&) = delete;
  BenchGameWorld& operator=(const BenchGameWorld&) = delete;

  // A wide deck just under a point, so characters placed around it stay on their feet.
  void AddDeckUnder(const Vec3& at) {
    SceneObject& deck = world.CreateObject("Deck");
    deck.SetTag("Surface");
    deck.GetTransform().SetPosition(at + Vec3(0, -5, 0));
    deck.AddComponent<BoxCollider>().SetSize({600, 10, 600});
  }

 private:
  struct TempProfile {
    std::filesystem::path path;
    TempProfile() {
      char pattern[] = "/tmp/ql-bench-XXXXXX";
      path = mkdtemp(pattern);
    }
    ~TempProfile() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  TempProfile profile_;  // first in, last out: the world saves into it while it goes

 public:
  World world;
  AssetLibrary library{world, QL_SOURCE_DATA_DIR};
};

}  // namespace ql
