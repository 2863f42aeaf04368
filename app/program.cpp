/*
 * Turns the parsed options into one complete run and its exit code. Control goes down RunProgram
 * in a fixed order: check the paths, validate the data, open the trace and the preferences,
 * install the services, then load the start-up scene. From there a run goes to the level tools,
 * the level dump, the headless driver or the windowed one. The world, the asset library and the
 * trace live on RunProgram's stack, and the callbacks it registers capture these locals by
 * reference, so the drivers have to finish before it returns.
 */
#include "app/program.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/advert_panels.h"
#include "app/analytics_report.h"
#include "app/autoplayer.h"
#include "app/collider_pointer.h"
#include "app/engine_services.h"
#include "app/frame_times.h"
#include "app/headless_driver.h"
#include "app/level_dump.h"
#include "app/level_tools.h"
#include "app/register_types.h"
#include "app/trace_file.h"
#include "app/windowed_driver.h"
#include "engine/assets/asset_library.h"
#include "engine/assets/named_assets.h"
#include "engine/core/log.h"
#include "engine/core/output_file.h"
#include "engine/core/trace.h"
#include "engine/input/tap_script.h"
#include "engine/prefs/preferences_service.h"
#include "engine/render/snapshot.h"
#include "engine/services/localization.h"
#include "engine/ui/ui_overlay_renderer.h"
#include "game/runtime/development_mode.h"
#include "game/flow/game_controller.h"
#include "game/runtime/constants.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"
#include "game/runtime/kestrel_sdk.h"

#ifndef QL_SOURCE_DATA_DIR
#define QL_SOURCE_DATA_DIR ""
#endif

namespace ql {
namespace fs = std::filesystem;

namespace {

// A damaged data folder can hold tens of thousands of problems; a reader needs the first few
// hundred root causes.
constexpr std::size_t kProblemsListed = 300;

void PrintProblems(const std::vector<DataProblem>& problems) {
  for (const std::string& line : SummarizeProblems(problems, kProblemsListed))
    std::fprintf(stderr, "  %s\n", line.c_str());
}

// Why --level-map cannot write at `path`: one picture (a file, as for any output), or with
// --levels a folder of pictures, which must be a folder or a new name in an existing one, and
// never the profile folder.
std::string CheckLevelMapPath(const fs::path& path, bool folder, const fs::path& profileDir) {
  // A single picture follows the same rules as any other output file; the checks below are for a
  // folder of pictures only.
  if (!folder) return CheckOutputPath(path, profileDir);
  std::error_code ec;
  // symlink_status looks at the name itself and does not follow links. A link to a folder is
  // therefore refused as "not a folder", and a dangling link still counts as existing.
  const fs::file_status status = fs::symlink_status(path, ec);
  if (fs::exists(status)) {
    if (status.type() != fs::file_type::directory) return "exists and is not a folder";
    // equivalent compares the real file system entries, so the profile folder is recognised under
    // another spelling such as a relative path. If the comparison fails it gives false and the
    // path is accepted.
    if (fs::equivalent(path, profileDir, ec)) return "is the profile folder";
    return {};
  }
  // A bare name such as "maps" has an empty parent path, which stands for the current folder. Only
  // the last part of the path may be new: for "out/maps", "out" must already exist.
  const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (!fs::is_directory(parent, ec)) return "the folder \"" + parent.string() + "\" does not exist";
  return {};
}

// Every --screenshot FILE[@seconds], or a message naming the first bad one.
std::optional<std::vector<ScreenshotRequest>> ParseScreenshots(
    const std::vector<std::string>& entries, const fs::path& profileDir, std::string& error) {
  std::vector<ScreenshotRequest> shots;
  for (const std::string& entry : entries) {
    ScreenshotRequest shot;
    const std::size_t at = entry.rfind('@');
    shot.path = entry.substr(0, at);
    if (at != std::string::npos) {
      const std::string time = entry.substr(at + 1);
      char* end = nullptr;
      shot.atSeconds = std::strtod(time.c_str(), &end);
      // strtod stops at the first character it can't use, so the whole text counts as a number
      // only when `end` reaches the terminator: "1.5" passes and "1.5s" does not. An empty text
      // would convert to 0 and needs its own test, and "inf" and "nan" are valid to strtod but
      // can't be a moment in the run.
      if (time.empty() || !end || *end != '\0' || !std::isfinite(shot.atSeconds) ||
          shot.atSeconds < 0) {
        error = "--screenshot " + entry + ": expected FILE[@seconds] with seconds 0 or more";
        return std::nullopt;
      }
    }
    // Runs for entries with and without a time, so an unusable path is reported at the start and
    // not when the picture is due.
    if (const std::string why = CheckOutputPath(shot.path, profileDir); !why.empty()) {
      error = "--screenshot " + entry + ": " + why;
      return std::nullopt;
    }
    shots.push_back(shot);
  }
  return shots;
}
}  // namespace

std::optional<int> StoredMsaa(const PreferencesStore& prefs) {
  if (!prefs.HasKey(kMsaaPreference)) return std::nullopt;
  // The fallback -1 is outside the accepted values, so it ends in the warning below and can't pass
  // for "off", which is 0.
  const std::int64_t samples = prefs.GetInt(kMsaaPreference, -1);
  if (samples == 0 || samples == 2 || samples == 4) return static_cast<int>(samples);
  Log::Warning(
      "The stored anti-aliasing setting \"{}\" is {}, not 0, 2 or 4; using what fits "
      "the machine",
      kMsaaPreference, samples);
  return std::nullopt;
}

// An explicit option is returned unchecked and never falls back to another folder; RunProgram
// tests that the result is a folder.
fs::path FindDataDir(const std::string& option) {
  if (!option.empty()) return fs::path(option);
  std::error_code ec;
  // On Linux this link names the running executable. Two parents up is the install prefix:
  // /usr/bin/quiverline leads to /usr/share/quiverline/data. The "scenes" folder must be there
  // too, so an unrelated or half-made data folder is passed over.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path installed = exe.parent_path().parent_path() / "share/quiverline/data";
    if (fs::is_directory(installed / "scenes", ec)) return installed;
  }
  return fs::path(QL_SOURCE_DATA_DIR);
}

// Returns 0 for a good run, 2 when an option, the data folder or the trace file can't be used, and
// 1 for faults in the data or during the run. The early returns are ordered so that a refused
// command line has not yet touched the profile.
int RunProgram(const ProgramOptions& options) {
  RegisterAllTypes();
  const fs::path profileDir = options.profileDir.empty() ? PreferencesStore::DefaultProfileDir()
                                                         : fs::path(options.profileDir);
  const fs::path analyticsLog = profileDir / "analytics.jsonl";
  // The report needs only the log in the profile folder, so it is answered before the data folder
  // is looked for and works without one.
  if (options.report) {
    std::printf("%s", AnalyticsReport(analyticsLog).c_str());
    return 0;
  }
  const fs::path dataDir = FindDataDir(options.dataDir);
  std::error_code ec;
  if (dataDir.empty() || !fs::is_directory(dataDir, ec)) {
    std::fprintf(stderr, "quiverline: the data folder \"%s\" does not exist (use --data DIR)\n",
                 dataDir.c_str());
    return 2;
  }

  // Every option is checked before anything is written or run.
  std::string optionError;
  std::optional<TapScript> taps;
  if (!options.tapsPath.empty()) {
    taps = TapScript::Load(options.tapsPath, optionError);
    if (!taps) {
      std::fprintf(stderr, "quiverline: %s\n", optionError.c_str());
      return 2;
    }
  }
  // Parsing also checks the output paths, which needs profileDir; that is why it happens here and
  // not with the rest of the command line.
  const std::optional<std::vector<ScreenshotRequest>> parsedShots =
      ParseScreenshots(options.screenshots, profileDir, optionError);
  if (!parsedShots) {
    std::fprintf(stderr, "quiverline: %s\n", optionError.c_str());
    return 2;
  }
  if (!options.tracePath.empty()) {
    if (const std::string why = CheckOutputPath(options.tracePath, profileDir); !why.empty()) {
      std::fprintf(stderr, "quiverline: --trace %s: %s\n", options.tracePath.c_str(), why.c_str());
      return 2;
    }
  }
  if (!options.levelMap.empty()) {
    if (const std::string why = CheckLevelMapPath(options.levelMap, options.levels.has_value(),
                                                  profileDir);
        !why.empty()) {
      std::fprintf(stderr, "quiverline: --level-map %s: %s\n", options.levelMap.c_str(),
                   why.c_str());
      return 2;
    }
  }
  // A copy that can be changed, since the headless branch sorts it by time.
  std::vector<ScreenshotRequest> shots = *parsedShots;

  World world;
  AssetLibrary library(world, dataDir);
  // Translation tables are read by their own module; the check is that same reader.
  library.AddPlainFolder("i18n", [](const fs::path& file) {
    std::vector<std::string> problems;
    Localization::ReadTable(file, problems);
    return problems;
  });
  // The "i18n" reader and the required scene names must both be registered before ValidateAll, or
  // the check would run without them.
  library.RequireScenes({GameScenes::Names.begin(), GameScenes::Names.end()});
  // Every file is checked before play, so a data fault stops the start, never a level.
  const std::vector<DataProblem> problems = library.ValidateAll();
  // A clean result goes to stdout and a faulty one to stderr, with exit codes 0 and 1 to match, so
  // scripts can use either. This returns before the trace and the preferences are opened.
  if (options.validateData) {
    std::FILE* out = problems.empty() ? stdout : stderr;
    std::fprintf(out, "Data in %s: %zu file(s) checked, %zu problem(s)%s\n", dataDir.c_str(),
                 library.FilesChecked(), problems.size(), problems.empty() ? "." : ":");
    PrintProblems(problems);
    return problems.empty() ? 0 : 1;
  }
  if (!problems.empty()) {
    std::fprintf(stderr, "quiverline: the data in %s has %zu problem(s) (see --validate-data):\n",
                 dataDir.c_str(), problems.size());
    PrintProblems(problems);
    return 1;
  }
  world.AddService(std::make_unique<NamedAssets>(library));
  // The position of a path in this list is the scene's build index, which the scene builder below
  // uses to look it up.
  const std::shared_ptr<SceneList> scenes = library.Asset<SceneList>(AssetLibrary::kSceneListPath);
  if (!scenes || scenes->scenes.empty()) {
    std::fprintf(stderr, "quiverline: %s lists no scenes\n", AssetLibrary::kSceneListPath);
    return 1;
  }

  // Declared after `world` and so destroyed before it: each trace record reads the world's clock,
  // which must still exist while the sink is installed.
  TraceFile trace;
  if (!options.tracePath.empty() && !trace.Open(options.tracePath, world)) return 2;

  // Runs that only look at levels (dumps, maps, checks) leave the player's profile untouched:
  // the level they build is stored in memory only, and nothing is reported to analytics.
  const bool levelTools = !options.levelMap.empty() || options.checkLevels;
  const bool inspectOnly = levelTools || options.dumpLevel;
  PreferencesStore& prefs =
      world
          .AddService(std::make_unique<PreferencesService>(
              profileDir, inspectOnly ? PreferencesAccess::ReadOnly : PreferencesAccess::ReadWrite))
          .Store();
  // Installed before the --level and --msaa writes below, so that these reach the trace as well.
  prefs.SetListener([](const PreferenceWrite& write) {
    Trace::Record("prefs",
                  {{"op", PreferenceOpName(write.op)}, {"key", write.key}, {"value", write.value}});
  });
  // Written before the start-up scene is loaded, so the game finds the chosen level in the store
  // from its first read.
  if (options.level) {
    prefs.SetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, *options.level);
    prefs.Save();
  }
  if (options.msaa) {
    prefs.SetInt(kMsaaPreference, *options.msaa);
    prefs.Save();
  }
  // Read back from the store and not taken from the option, so a value given now and one kept from
  // an earlier run go through the same check. None means that each driver makes its own choice.
  const std::optional<int> msaa = StoredMsaa(prefs);

  PublisherSettings publisher;
  publisher.cohort = options.cohort;
  publisher.adsEnabled = !options.noAds;
  publisher.rewardedAvailable = !options.rewardedUnavailable;
  publisher.rewardedWatched = !options.rewardedSkipped;
  publisher.gdprApplies = options.gdpr;
  // Inspecting runs leave this path at its default and so never name the player's log.
  if (!inspectOnly) publisher.analyticsLog = analyticsLog;
  const bool windowed = !options.headless && !options.dumpLevel && !levelTools;
  publisher.forcedCohortFile = profileDir / "forced_cohort.json";
  auto simulated = std::make_shared<SimulatedPublisher>(publisher);
  // A cohort on the command line wins: the file with the forced one is then not loaded at all.
  if (options.cohort.empty()) simulated->LoadForcedCohort();
  // Panels need a window to show in; headless and inspecting runs go without a presenter.
  if (windowed) {
    simulated->SetPresenter(MakeAdvertPanels(world));
    simulated->SetCrossPromoHider(MakeCrossPromoHider(world));
  }
  // Set before the first scene is built, so game code that asks for the publisher while it starts
  // finds one.
  KestrelSdk::SetServices(simulated);

  Services services = InstallServices(world, dataDir, windowed, options.lang);
  if (options.debugMenu) world.AddService(std::make_unique<DevelopmentMode>());
  ColliderPointer colliderPointer(world, *services.input);
  // The script is moved out here, so later code asks options.tapsPath whether there are taps.
  if (taps) services.input->PlayTaps(std::move(*taps));
  // A borrowed pointer: the world owns the player. It stays null without --autoplay, and the uses
  // below test for that.
  AutoPlayer* autoPlayer = nullptr;
  if (options.autoplay) {
    AutoPlayerSettings play;
    play.skill = options.autoplaySkill;
    play.seed = options.seed;
    AutoPlayer& player =
        world.AddService(std::make_unique<AutoPlayer>(world, *services.input, play));
    autoPlayer = &player;
    player.onLevelEnded = [](const AutoPlayLevelReport& report) {
      std::printf("%s\n", FormatLevelReport(report).c_str());
    };
  }

  // Runs at every scene load, also those the game asks for later. A bad index or a scene that
  // fails to build is logged and does not end the run.
  world.SetSceneBuilder([&](World&, int index) {
    if (index < 0 || index >= static_cast<int>(scenes->scenes.size())) {
      Log::Error("There is no scene with build index {}", index);
      return;
    }
    const std::string& path = scenes->scenes[static_cast<std::size_t>(index)];
    if (!library.BuildScene(path)) Log::Error("The scene {} could not be built", path);
    Trace::Record("scene_load", {{"index", index}, {"path", path}});
    if (options.headless) {
      std::printf("frame %llu: scene %d loaded (%s)\n",
                  static_cast<unsigned long long>(world.Time().FrameCount()), index, path.c_str());
    }
  });
  world.LoadSceneNow(GameScenes::Startup);

  if (levelTools) {
    // The tools get the store because they choose levels through it. Their own error code takes
    // precedence; a failed save only turns a success into 1.
    const int code = RunLevelTools(world, options, prefs);
    const bool saved = prefs.Save();
    KestrelSdk::SetServices(nullptr);
    return code != 0 ? code : saved ? 0 : 1;
  }

  if (options.dumpLevel) {
    // The start-up scene is already loaded at this point; the dump describes the game scene, which
    // is built on top of that state.
    world.LoadSceneNow(GameScenes::Game);
    const auto dump = DumpLevel(world);
    if (dump.is_null()) {
      std::fprintf(stderr, "quiverline: the start-up scene has no game controller\n");
      return 1;
    }
    std::printf("%s\n", dump.dump(2).c_str());
    KestrelSdk::SetServices(nullptr);
    return 0;
  }

  // Outcomes are printed as they happen; an automated run ends after the first one. A level
  // ends with the first "OnGameOver" of its scene: a win, a bot at the hero, or a hostage
  // killed (which completes nothing in the controller but ends the level all the same).
  int outcomes = 0;
  // Stays empty until a level ends, which the summary prints as "none (time ran out)".
  std::string lastOutcome;
  world.sceneLoaded.Add([&](int index) {
    if (index != GameScenes::Game) return;
    // Each load of the game scene gets a fresh flag, shared with the listener. The event can fire
    // again within one scene, and only the first one may count.
    auto ended = std::make_shared<bool>(false);
    EventManager::StartListening(Events::OnGameOver, [&, ended](const EventPayload& data) {
      if (*ended) return;
      *ended = true;
      // The pointer form of any_cast gives null instead of throwing when the payload holds no
      // bool; such an ending counts as "lost".
      const bool* won = std::any_cast<bool>(&data);
      ++outcomes;
      lastOutcome = won && *won ? "won" : "lost";
      if (options.headless) {
        const GameController* controller = GameController::Instance();
        std::printf("frame %llu: level %s (next level %d)\n",
                    static_cast<unsigned long long>(world.Time().FrameCount()), lastOutcome.c_str(),
                    controller ? controller->CurrentLevelNumber() : 0);
      }
    });
  });

  int exitCode = 0;
  if (options.headless) {
    HeadlessOptions run;
    run.frames = options.frames.value_or(-1);
    const double defaultSeconds = options.autoplay ? 300.0 : 10.0;
    // Any --frames switches off the default time limit. With neither option a run lasts 10 s, or
    // 300 s with autoplay; "--frames 600" alone gives 600 frames and seconds -1; with both, both
    // are passed on.
    run.seconds = options.seconds.value_or(options.frames ? -1.0 : defaultSeconds);
    run.speed = options.speed;
    std::size_t nextShot = 0;
    // nextShot only moves forward, so the shots must be in order of time.
    std::sort(shots.begin(), shots.end(),
              [](const auto& a, const auto& b) { return a.atSeconds < b.atSeconds; });
    double reloadAt = -1;
    run.afterFrame = [&](double seconds) {
      // The small tolerance absorbs rounding in the summed frame times: a shot at 1 s is still
      // taken when the steps add up to 0.9999999999. The loop takes several shots when they fall
      // due in the same frame.
      while (nextShot < shots.size() && seconds + 1e-9 >= shots[nextShot].atSeconds) {
        std::string error;
        SnapshotOptions snapshot;
        snapshot.textureRoot = dataDir.string();
        if (msaa) snapshot.msaaSamples = *msaa;
        // What the player sees includes the interface.
        snapshot.overlay = [&services](int, int) { UiOverlayRenderer().Render(*services.ui); };
        // A failed picture makes the exit code 1 but is still passed over below; otherwise this
        // loop would try it again without end.
        if (!RenderWorldToPng(world, shots[nextShot].path, snapshot, &error)) {
          std::fprintf(stderr, "quiverline: %s\n", error.c_str());
          exitCode = 1;
        } else {
          std::printf("frame %llu: screenshot %s\n",
                      static_cast<unsigned long long>(world.Time().FrameCount()),
                      shots[nextShot].path.c_str());
        }
        ++nextShot;
      }
      // An automated run stops once the level that ended has been reloaded.
      const bool levelEnded = outcomes > 0 || (autoPlayer && autoPlayer->LevelsEnded() > 0);
      // Set once, by the first ending: a level that ends at 42 s stops the run at 45 s. Later
      // endings find reloadAt already set and can't push the stop back.
      if (options.autoplay && levelEnded && reloadAt < 0) reloadAt = seconds + 3.0;
      // False ends the run. Shots still to come keep it going past reloadAt, up to its frame or
      // time limit.
      return !(reloadAt >= 0 && seconds >= reloadAt && nextShot >= shots.size());
    };
    const long frames = RunHeadless(world, run);
    std::printf("Ran %ld frames: %.2f s of game time, scene %d active, %zu objects.\n", frames,
                world.Time().Time(), world.ActiveScene(), world.ObjectCount());
    if (options.autoplay)
      // A level can also end without the controller hearing of it (a hostage's death).
      if (!outcomes && autoPlayer && autoPlayer->LevelsEnded() > 0)
        lastOutcome = autoPlayer->LastReport().won ? "won" : "lost";
    std::printf("Outcome: %s\n",
                !lastOutcome.empty() ? lastOutcome.c_str() : "none (time ran out)");
    // nextShot points at the earliest shot not taken, so the message names that one even if more
    // are left.
    if (nextShot < shots.size()) {
      std::fprintf(stderr, "quiverline: the run ended before the screenshot at %.2f s\n",
                   shots[nextShot].atSeconds);
      exitCode = 1;
    }
  } else {
    WindowedOptions window;
    // Scripted taps follow the game's clock; the run's end and its screenshots keep to it.
    if (!options.tapsPath.empty()) window.clock = WindowedOptions::Clock::Game;
    // Negative means no limit: without --seconds or --frames the window stays open until it is
    // closed.
    window.seconds = options.seconds.value_or(-1);
    window.frames = options.frames.value_or(-1);
    window.screenshots = shots;
    window.textureRoot = dataDir.string();
    window.msaaSamples = msaa.value_or(WindowedOptions::kMsaaFitMachine);
    FrameTimes frameTimes;
    if (options.fps) window.frameTimes = &frameTimes;
    // The hooks must be in `window` before the driver starts, since it calls onOpen first and
    // reads the hooks from these options.
    HookWindow(world, services, window);
    exitCode = RunWindowed(world, window);
    if (options.fps) std::printf("%s\n", frameTimes.Report().c_str());
  }
  // The last save comes after the driver has returned, so it includes what the game stored during
  // play. A failure here gives 1 but never hides an earlier error code.
  if (!prefs.Save()) exitCode = exitCode ? exitCode : 1;
  KestrelSdk::SetServices(nullptr);
  return exitCode;
}

}  // namespace ql
