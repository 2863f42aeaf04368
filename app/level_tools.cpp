/*
 * Builds levels one after another without play, and for each runs the level checks, draws a map,
 * or both. Every pass stores the level number in the preferences, loads the game scene, and hands
 * the same fault list to the printed report and to the drawing. For a range, thumbnails pile up
 * through the loop and become one contact sheet at the end. The preferences are shared state: once
 * the loop has begun, the code must reach the line that puts the saved level back.
 */
#include "app/level_tools.h"

#include <cstdio>
#include <filesystem>

#include "app/level_checks.h"
#include "app/level_map.h"
#include "app/options.h"
#include "engine/core/world.h"
#include "engine/prefs/preferences.h"
#include "engine/render/snapshot.h"
#include "game/flow/game_controller.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql {
namespace fs = std::filesystem;

namespace {
constexpr int kThumbnailHeight = 480;
constexpr int kSheetColumns = 10;

// Reports a failure on stderr itself, so callers only have to turn false into an exit code.
bool Write(const fs::path& path, const MapImage& image) {
  std::string error;
  if (!WritePng(path.string(), image.width, image.height, image.rgba, &error)) {
    std::fprintf(stderr, "quiverline: %s\n", error.c_str());
    return false;
  }
  return true;
}
}  // namespace

int RunLevelTools(World& world, const ProgramOptions& options, PreferencesStore& prefs) {
  const bool range = options.levels.has_value();
  const int from = range ? options.levels->first : options.level.value_or(1);
  const int to = range ? options.levels->second : from;
  const std::string cohort = KestrelSdk::GetPlayerCohort();
  const std::string cohortLabel = cohort.empty() ? "no cohort" : cohort;
  const fs::path mapPath = options.levelMap;
  if (range && !mapPath.empty()) {
    std::error_code ec;
    // An existing folder is no error here, but a missing parent is, since only the last part of
    // the path is created. Returning at this point leaves nothing to restore, as no level number
    // has been stored yet.
    fs::create_directory(mapPath, ec);
    if (ec || !fs::is_directory(mapPath)) {
      std::fprintf(stderr, "quiverline: --level-map %s: cannot make that folder (%s)\n",
                   mapPath.c_str(), ec.message().c_str());
      return 2;
    }
  }
  // The tools build levels by storing their number, as the game does; the player's own
  // level is put back afterwards.
  const auto savedLevel = prefs.GetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, 1);

  int exitCode = 0;
  std::size_t faultyLevels = 0;
  std::vector<MapImage> thumbnails;
  for (int n = from; n <= to; ++n) {
    prefs.SetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, n);
    world.LoadSceneNow(GameScenes::Game);
    // Has to follow the load directly, because the checks expect the hero still at the start.
    const std::vector<LevelFault> faults = CheckBuiltLevel(world);
    if (!faults.empty()) ++faultyLevels;
    if (options.checkLevels) {
      std::printf("level %d (%s): %s\n", n, cohortLabel.c_str(),
                  faults.empty() ? "ok" : (std::to_string(faults.size()) + " fault(s)").c_str());
      for (const LevelFault& f : faults) std::printf("  %s\n", f.ToString().c_str());
    }
    if (mapPath.empty()) continue;
    std::string title = "Level " + std::to_string(n) + "  -  " + cohortLabel;
    if (const GameController* controller = GameController::Instance()) {
      if (controller->currentLevelObjectV2 && controller->levelObjectsV2) {
        const auto& list = controller->levelObjectsV2->levelObjects;
        // Adds the one-based position of the built asset in the list, which can differ from the
        // level number.
        for (std::size_t i = 0; i < list.size(); ++i)
          if (list[i] == controller->currentLevelObjectV2)
            title += "  -  asset " + std::to_string(i + 1);
      }
    }
    const MapImage map = DrawLevelMap(world, title, faults);
    char name[32];
    std::snprintf(name, sizeof name, "level_%03d.png", n);
    const fs::path file = range ? mapPath / name : mapPath;
    // Leaves the loop rather than the function, so that the player's level is still restored
    // below.
    if (!Write(file, map)) {
      exitCode = 1;
      break;
    }
    std::printf("level %d: %s\n", n, file.c_str());
    if (range) thumbnails.push_back(Thumbnail(map, kThumbnailHeight, std::to_string(n)));
  }
  if (range && !thumbnails.empty() && exitCode == 0) {
    const fs::path sheet = mapPath / "contact_sheet.png";
    if (Write(sheet, ContactSheet(thumbnails, kSheetColumns)))
      std::printf("contact sheet: %s\n", sheet.c_str());
    else
      exitCode = 1;
  }
  prefs.SetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, savedLevel);
  if (options.checkLevels) {
    std::printf("%d level(s) checked, %zu with faults\n", to - from + 1, faultyLevels);
    // Faults change the exit code only under --check-levels; a run that just draws maps still
    // returns 0.
    if (faultyLevels > 0 && exitCode == 0) exitCode = 1;
  }
  return exitCode;
}

}  // namespace ql
