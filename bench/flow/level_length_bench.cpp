// Building a level of N sections and running 30 s of it with the shipped data: the cost per
// section must stay flat as levels grow (no lookup or projection that scans the whole level
// each frame). The sections are the authored levels' own, laid end to end in order.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "app/engine_services.h"
#include "app/register_types.h"
#include "engine/assets/asset_library.h"
#include "engine/assets/named_assets.h"
#include "engine/prefs/preferences_service.h"
#include "game/flow/game_controller.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql {
namespace {
namespace fs = std::filesystem;

void BuildAndRunLongLevel(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  RegisterAllTypes();
  char pattern[] = "/tmp/ql-bench-XXXXXX";
  const fs::path profile = mkdtemp(pattern);
  auto publisher = std::make_shared<SimulatedPublisher>();
  publisher->Settings().cohort = "CounterABv1point6";  // no onboarding replacement
  KestrelSdk::SetServices(publisher);
  double buildSeconds = 0, runSeconds = 0;
  for (auto _ : state) {
    World world;
    world.AddService(std::make_unique<PreferencesService>(profile));
    InstallServices(world, QL_SOURCE_DATA_DIR, false, "");
    AssetLibrary library(world, QL_SOURCE_DATA_DIR);
    world.AddService(std::make_unique<NamedAssets>(library));
    const auto scenes = library.Asset<SceneList>(AssetLibrary::kSceneListPath);
    if (!scenes || scenes->scenes.size() < 2) {
      state.SkipWithError("no scene list");
      return;
    }
    world.SetSceneBuilder([&](World&, int index) {
      library.BuildScene(scenes->scenes[static_cast<std::size_t>(index)]);
    });
    world.LoadSceneNow(0);
    GameController* controller = GameController::Instance();
    if (!controller || !controller->levelObjectsV2) {
      state.SkipWithError("the start-up scene has no game controller with levels");
      return;
    }
    auto level = std::make_shared<LevelObjectV2>();
    for (int i = 0; static_cast<int>(level->sections.size()) < sections; ++i) {
      for (const auto& asset : controller->levelObjectsV2->levelObjects) {
        for (const SectionConfigV2& s : asset->sections) {
          if (static_cast<int>(level->sections.size()) < sections) level->sections.push_back(s);
        }
      }
    }
    controller->overrideLevelV2 = level;

    const auto start = std::chrono::steady_clock::now();
    world.LoadSceneNow(1);
    world.Step(1.0f / 60);
    const auto built = std::chrono::steady_clock::now();
    EventManager::TriggerEvent(Events::OnGameStarted);
    for (int frame = 0; frame < 30 * 60; ++frame) world.Step(1.0f / 60);
    const auto ran = std::chrono::steady_clock::now();
    buildSeconds += std::chrono::duration<double>(built - start).count();
    runSeconds += std::chrono::duration<double>(ran - built).count();
    state.SetIterationTime(std::chrono::duration<double>(ran - start).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["build_ms_per_section"] = buildSeconds / n * 1e3 / sections;
  state.counters["run_ms_per_section"] = runSeconds / n * 1e3 / sections;
  KestrelSdk::SetServices(nullptr);
  fs::remove_all(profile);
}
BENCHMARK(BuildAndRunLongLevel)
    ->Arg(50)
    ->Arg(200)
    ->Arg(800)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ql
