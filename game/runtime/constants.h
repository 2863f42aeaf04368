// The game's constants: persisted key names, cohort names, the level-looping rule and the
// debug camera defaults. Key spellings are exact (saved progress is found only under them).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/fields.h"
#include "engine/core/math.h"

namespace ql {

struct HalvikConstants {
  static constexpr const char* KEY_CAN_PLAY_HAPTIC = "KEY_CAN_PLAY_HAPTIC";
  static constexpr const char* KEY_CAN_PLAY_SOUND = "KEY_CAN_PLAY_SOUND";
  static constexpr const char* KEY_CURRENT_LEVEL_NULBER = "KEY_CURRENT_LEVEL_NULBER";
  static constexpr const char* KEY_PALETTE_INDEX = "KEY_PALETTE_INDEX";
  static constexpr const char* KEY_LAST_PALETTE_CHANGE_LEVEL_NUMBER =
      "KEY_LAST_PALETTE_CHANGE_LEVEL_NUMBER";

  struct AB {
    static constexpr const char* c_Zoning = "Zoning";
    static constexpr const char* c_CheckpointRVV2 = "CheckpointRVV2";
    static constexpr const char* c_CheckpointFSLongerLevel = "CheckpointFSLongerLevel";
    static constexpr const char* c_CheckpointFSVeryLongLevelNoEndScreen =
        "CheckpointFSVeryLongLevelNoEndScreen";
    static constexpr const char* c_InfiniteLevelsV2 = "InfiniteLevelsV2";
  };
};

// The scenes by build index, each by the name its file gives itself ({"scene": "Game"}): the
// start-up scene (the persistent controller, the splash), the game scene (one level) and the
// debug scene. The scene list must name them at these indices.
struct GameScenes {
  static constexpr int Startup = 0, Game = 1, Debug = 2;
  static constexpr std::array<const char*, 3> Names = {"Startup", "Game", "Debug"};
};

struct GameConstants {
  enum class CoHorts : std::int32_t { Control = 0, CounterABv1point6 = 1, CheckpointRVV2 = 2 };

  static constexpr const char* NoCohort = "NoCohort";
  // Level numbers run from 1 to this (the command line's --level accepts the same range); a
  // stored number outside it is damaged, and winning the last level keeps it.
  static constexpr int MaxLevelNumber = 1000000;
  static constexpr float SlowMotionTimeScale = 0.4f;
  static constexpr float SlowMotionDuration = 0.3f;
  static constexpr float FixedTimeStep = 0.015f;
  static constexpr const char* ZONING_BOT_INDEX = "ZONING_BOT_INDEX";
  static constexpr const char* LAST_ZONING_BOT_CHANGED_LEVEL = "LAST_ZONING_BOT_CHANGED_LEVEL";
  static constexpr const char* c_ArrowPoolKey = "ArrowPool_";
  static constexpr const char* PREF_DEBUG_CAMERA_POS = "PREF_DEBUG_CAMERA_POS";
  static constexpr const char* PREF_DEBUG_CAMERA_ROT = "PREF_DEBUG_CAMERA_ROT";
  static constexpr const char* PREF_DEBUG_CAMERA_FOV = "PREF_DEBUG_CAMERA_FOV";
  static constexpr const char* PREF_DEBUG_TOGGLE_MARKER = "PREF_DEBUG_TOGGLE_MARKER";
  static constexpr const char* PREF_DEBUG_TOGGLE_UI = "PREF_DEBUG_TOGGLE_UI";
  static constexpr const char* PREF_DEBUG_TOGGLE_BACKGROUND = "PREF_DEBUG_TOGGLE_BACKGROUND";
  static constexpr const char* PREF_DEBUG_COLOR_BACKGROUND = "PREF_DEBUG_COLOR_BACKGROUND";
  static constexpr const char* PREF_DEBUG_TOGGLE_PLAYER = "PREF_DEBUG_TOGGLE PLAYER";
  static constexpr const char* PREF_DEBUG_TOGGLE_FOG = "PREF_DEBUG_TOGGLE FOG";
  static constexpr Vec3 GAME_CAMERA_POS{0, 9.18f, -20.4f};
  static constexpr Vec3 GAME_CAMERA_ROT{12, 0, 0};
  static constexpr float GAME_FOV = 46.5f;

  // While n > max, n += loopFrom - max. A loop start at or above max cannot advance, so the
  // number is then wrapped onto [1, max] instead of looping forever.
  static int GetResolvedLevelNumber(int currentLevelNumber, int maxLevelNumber,
                                    int levelToLoopAfterMax);
  // "(x, y, z)" or "x, y, z" into a vector; a malformed text logs a warning and gives zero.
  static Vec3 StringToVector(std::string_view sVector);
  // The engine's text form of a vector, which StringToVector reads back.
  static std::string VectorToString(const Vec3& v);
};

const char* CoHortName(GameConstants::CoHorts cohort);

template <>
struct EnumNames<GameConstants::CoHorts> {
  static constexpr std::pair<GameConstants::CoHorts, const char*> kEntries[] = {
      {GameConstants::CoHorts::Control, "Control"},
      {GameConstants::CoHorts::CounterABv1point6, "CounterABv1point6"},
      {GameConstants::CoHorts::CheckpointRVV2, "CheckpointRVV2"}};
};

}  // namespace ql
