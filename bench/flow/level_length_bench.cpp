// Building a level of N sections and running 30 s of it with the shipped data: the cost per
// section must stay flat as levels grow (no lookup or projection that scans the whole level
// each frame). The sections are the authored levels' own, laid end to end in order.
// BuildLongLevel times the build alone (scene load and first frame), so it can go to lengths
// whose 30 s run would take minutes, and reports the teardown of the level beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "app/engine_services.h"
#include "app/register_types.h"
#include "engine/assets/asset_library.h"
#include "engine/assets/named_assets.h"
#include "engine/prefs/preferences_service.h"
#include "game/flow/game_controller.h"
#include "game/runtime/constants.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql {
namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// On a shared machine the processor time of the benchmark's own thread says more than the
// wall clock, which also counts other programs and the disk.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The start-up scene loaded, with the controller told to build `sections` sections next.
class LongLevelWorld {
 public:
  explicit LongLevelWorld(int sections) {
    world.AddService(std::make_unique<PreferencesService>(profile_.path));
    InstallServices(world, QL_SOURCE_DATA_DIR, false, "");
    world.AddService(std::make_unique<NamedAssets>(library));
    const auto scenes = library.Asset<SceneList>(AssetLibrary::kSceneListPath);
    if (!scenes || scenes->scenes.size() < 2) {
      error = "no scene list";
      return;
    }
    world.SetSceneBuilder([this, scenes](World&, int index) {
      library.BuildScene(scenes->scenes[static_cast<std::size_t>(index)]);
    });
    world.LoadSceneNow(GameScenes::Startup);
    GameController* controller = GameController::Instance();
    if (!controller || !controller->levelObjectsV2) {
      error = "the start-up scene has no game controller with levels";
      return;
    }
    auto level = std::make_shared<LevelObjectV2>();
    while (static_cast<int>(level->sections.size()) < sections) {
      for (const auto& asset : controller->levelObjectsV2->levelObjects) {
        for (const SectionConfigV2& s : asset->sections) {
          if (static_cast<int>(level->sections.size()) < sections) level->sections.push_back(s);
        }
      }
    }
    controller->overrideLevelV2 = level;
  }

  // The game scene loaded and its first frame run: the level stands built. Kept out of line,
  // so that a profiler can count it alone (valgrind --toggle-collect='*LongLevelWorld::Build*').
  [[gnu::noinline]] double Build() {
    const auto start = Clock::now();
    const double cpuStart = ThreadCpuSeconds();
    world.LoadSceneNow(GameScenes::Game);
    world.Step(1.0f / 60);
    buildCpuSeconds = ThreadCpuSeconds() - cpuStart;
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
  double buildCpuSeconds = 0;

  double Run(float seconds) {
    const auto start = Clock::now();
    const double cpuStart = ThreadCpuSeconds();
    EventManager::TriggerEvent(Events::OnGameStarted);
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) world.Step(1.0f / 60);
    runCpuSeconds = ThreadCpuSeconds() - cpuStart;
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
  double runCpuSeconds = 0;

 private:
  struct TempProfile {
    fs::path path;
    TempProfile() {
      char pattern[] = "/tmp/ql-bench-XXXXXX";
      path = mkdtemp(pattern);
    }
    ~TempProfile() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  };
  TempProfile profile_;  // first in, last out: the world saves into it while it goes

 public:
  World world;
  AssetLibrary library{world, QL_SOURCE_DATA_DIR};
  std::string error;
};

// Each run gets a publisher in a cohort with no onboarding replacement of levels 1 and 2.
struct BenchPublisher {
  BenchPublisher() {
    auto publisher = std::make_shared<SimulatedPublisher>();
    publisher->Settings().cohort = "CounterABv1point6";
    KestrelSdk::SetServices(publisher);
  }
  ~BenchPublisher() { KestrelSdk::SetServices(nullptr); }
};

benchmark::Counter PerSection(double totalSeconds, double iterations, int sections) {
  return benchmark::Counter(totalSeconds / iterations * 1e3 / sections);
}

// Makes and builds a level of `sections` in `level`, adding its build times to the totals.
// Returns the build's wall seconds, or a negative number when the level could not be made.
double BuildInto(std::optional<LongLevelWorld>& level, benchmark::State& state, int sections,
                 double& buildSeconds, double& buildCpuSeconds) {
  level.emplace(sections);
  if (!level->error.empty()) {
    state.SkipWithError(level->error.c_str());
    return -1;
  }
  const double built = level->Build();
  buildSeconds += built;
  buildCpuSeconds += level->buildCpuSeconds;
  return built;
}

void BuildLongLevel(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  RegisterAllTypes();
  BenchPublisher publisher;
  double buildSeconds = 0, buildCpuSeconds = 0, teardownSeconds = 0;
  for (auto _ : state) {
    std::optional<LongLevelWorld> level;
    const double built = BuildInto(level, state, sections, buildSeconds, buildCpuSeconds);
    if (built < 0) return;
    state.SetIterationTime(built);
    // What leaving the level costs too: every object of it destroyed with its world.
    const auto start = Clock::now();
    level.reset();
    teardownSeconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["build_ms_per_section"] = PerSection(buildSeconds, n, sections);
  state.counters["build_cpu_ms_per_section"] = PerSection(buildCpuSeconds, n, sections);
  state.counters["teardown_ms_per_section"] = PerSection(teardownSeconds, n, sections);
}
BENCHMARK(BuildLongLevel)
    ->Arg(50)
    ->Arg(200)
    ->Arg(800)
    ->Arg(1600)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BuildAndRunLongLevel(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  RegisterAllTypes();
  BenchPublisher publisher;
  double buildSeconds = 0, buildCpuSeconds = 0, runSeconds = 0, runCpuSeconds = 0;
  for (auto _ : state) {
    std::optional<LongLevelWorld> level;
    const double built = BuildInto(level, state, sections, buildSeconds, buildCpuSeconds);
    if (built < 0) return;
    const double ran = level->Run(30);
    runSeconds += ran;
    runCpuSeconds += level->runCpuSeconds;
    state.SetIterationTime(built + ran);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["build_ms_per_section"] = PerSection(buildSeconds, n, sections);
  state.counters["build_cpu_ms_per_section"] = PerSection(buildCpuSeconds, n, sections);
  state.counters["run_ms_per_section"] = PerSection(runSeconds, n, sections);
  state.counters["run_cpu_ms_per_section"] = PerSection(runCpuSeconds, n, sections);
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
