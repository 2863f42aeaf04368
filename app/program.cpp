#include "app/program.h"

#include <cstdio>
#include <memory>

#include "app/headless_driver.h"
#include "app/register_types.h"
#include "app/trace_file.h"
#include "app/windowed_driver.h"
#include "engine/assets/asset_library.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences_service.h"

#ifndef QL_SOURCE_DATA_DIR
#define QL_SOURCE_DATA_DIR ""
#endif

namespace ql {
namespace fs = std::filesystem;

namespace {
constexpr const char* kSceneList = "scenes/scenes.json";

void PrintProblems(const std::vector<DataProblem>& problems) {
  for (const DataProblem& p : problems) std::fprintf(stderr, "  %s\n", p.ToString().c_str());
}
}  // namespace

fs::path FindDataDir(const std::string& option) {
  if (!option.empty()) return fs::path(option);
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path installed = exe.parent_path().parent_path() / "share/quiverline/data";
    if (fs::is_directory(installed / "scenes", ec)) return installed;
  }
  return fs::path(QL_SOURCE_DATA_DIR);
}

int RunProgram(const ProgramOptions& options) {
  RegisterAllTypes();
  const fs::path dataDir = FindDataDir(options.dataDir);
  std::error_code ec;
  if (dataDir.empty() || !fs::is_directory(dataDir, ec)) {
    std::fprintf(stderr, "quiverline: the data folder \"%s\" does not exist (use --data DIR)\n",
                 dataDir.c_str());
    return 2;
  }

  World world;
  TraceFile trace;
  if (!options.tracePath.empty() && !trace.Open(options.tracePath, world)) return 2;

  AssetLibrary library(world, dataDir);
  library.AddPlainFolder("i18n");
  // Every file is checked before play, so a data fault stops the start, never a level.
  const std::vector<DataProblem> problems = library.ValidateAll();
  if (options.validateData) {
    if (problems.empty()) {
      std::printf("Data in %s: no problems.\n", dataDir.c_str());
      return 0;
    }
    std::fprintf(stderr, "Data in %s: %zu problem(s):\n", dataDir.c_str(), problems.size());
    PrintProblems(problems);
    return 1;
  }
  if (!problems.empty()) {
    std::fprintf(stderr, "quiverline: the data in %s has %zu problem(s) (see --validate-data):\n",
                 dataDir.c_str(), problems.size());
    PrintProblems(problems);
    return 1;
  }
  const std::shared_ptr<SceneList> scenes = library.Asset<SceneList>(kSceneList);
  if (!scenes || scenes->scenes.empty()) {
    std::fprintf(stderr, "quiverline: %s lists no scenes\n", kSceneList);
    return 1;
  }

  const fs::path profileDir = options.profileDir.empty() ? PreferencesStore::DefaultProfileDir()
                                                         : fs::path(options.profileDir);
  PreferencesStore& prefs =
      world.AddService(std::make_unique<PreferencesService>(profileDir)).Store();
  prefs.SetListener([](const PreferenceWrite& write) {
    Trace::Record("prefs",
                  {{"op", PreferenceOpName(write.op)}, {"key", write.key}, {"value", write.value}});
  });

  world.SetSceneBuilder([&](World&, int index) {
    if (index < 0 || index >= static_cast<int>(scenes->scenes.size())) {
      Log::Error("There is no scene with build index {}", index);
      return;
    }
    const std::string& path = scenes->scenes[static_cast<std::size_t>(index)];
    if (!library.BuildScene(path)) Log::Error("The scene {} could not be built", path);
    Trace::Record("scene_load", {{"index", index}, {"path", path}});
    if (options.headless)
      std::printf("frame %llu: scene %d loaded (%s)\n",
                  static_cast<unsigned long long>(world.Time().FrameCount()), index, path.c_str());
  });
  world.LoadSceneNow(0);

  int exitCode = 0;
  if (options.headless) {
    HeadlessOptions run;
    run.frames = options.frames.value_or(-1);
    run.seconds = options.seconds.value_or(options.frames ? -1.0 : 10.0);
    run.speed = options.speed;
    const long frames = RunHeadless(world, run);
    std::printf("Ran %ld frames: %.2f s of game time, scene %d active, %zu objects.\n", frames,
                world.Time().Time(), world.ActiveScene(), world.ObjectCount());
  } else {
    WindowedOptions window;
    window.seconds = options.seconds.value_or(-1);
    window.frames = options.frames.value_or(-1);
    exitCode = RunWindowed(world, window);
  }
  if (!prefs.Save()) exitCode = exitCode ? exitCode : 1;
  return exitCode;
}

}  // namespace ql
