// BuildLevel of generated level 120 in the "CheckpointRVV2" cohort with the shipped data
// already loaded: the cost of one game-scene load's level assembly. Target: under 20 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "app/engine_services.h"
#include "app/register_types.h"
#include "engine/assets/asset_library.h"
#include "engine/prefs/preferences_service.h"
#include "game/flow/game_controller.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql {
namespace {
namespace fs = std::filesystem;

void BuildLevel120(benchmark::State& state) {
  RegisterAllTypes();
  char pattern[] = "/tmp/ql-bench-XXXXXX";
  const fs::path profile = mkdtemp(pattern);
  auto publisher = std::make_shared<SimulatedPublisher>();
  publisher->Settings().cohort = "CheckpointRVV2";
  KestrelSdk::SetServices(publisher);
  {
    World world;
    world.AddService(std::make_unique<PreferencesService>(profile));
    InstallServices(world, QL_SOURCE_DATA_DIR, false, "");
    AssetLibrary library(world, QL_SOURCE_DATA_DIR);
    if (!library.BuildScene("scenes/startup.json")) {
      state.SkipWithError("the start-up scene could not be built");
      return;
    }
    GameController* controller = GameController::Instance();
    world.Service<PreferencesService>()->Store().SetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER,
                                                        120);
    for (auto _ : state) {
      controller->BuildLevel();
      state.PauseTiming();
      // Clear what the build made, as a scene reload would.
      for (SceneObject* root : world.Roots()) {
        if (!root->KeepsAcrossLoads()) world.Destroy(*root);
      }
      world.Step(0);
      controller->StopAllRoutines();
      state.ResumeTiming();
    }
    state.counters["sections"] = static_cast<double>(controller->builtSections.size());
  }
  KestrelSdk::SetServices(nullptr);
  fs::remove_all(profile);
}
BENCHMARK(BuildLevel120)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ql
