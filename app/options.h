// The program's command line, parsed into plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ql {

struct ProgramOptions {
  bool headless = false;
  std::optional<long> frames;
  std::optional<double> seconds;
  double speed = 0;  // headless: times real time; 0 = as fast as possible
  std::string profileDir;
  std::string dataDir;
  std::string tracePath;
  bool validateData = false;
  bool dumpLevel = false;
  // Level designers' tools: build levels without playing them.
  std::string levelMap;  // --level-map FILE.png (one level) or DIR (with --levels)
  std::optional<std::pair<int, int>> levels;  // --levels A-B
  bool checkLevels = false;
  bool autoplay = false;
  float autoplaySkill = 1;  // 0..1
  std::uint64_t seed = 1;
  std::optional<int> level;
  std::string lang;
  std::string tapsPath;
  std::vector<std::string> screenshots;  // FILE[@seconds]
  // Anti-aliasing samples, 0, 2 or 4; kept in the preferences for later runs.
  std::optional<int> msaa;
  bool fps = false;  // windowed: print frames a second and the slowest frames at exit
  bool report = false;
  // Publisher services (simulated)
  std::string cohort;
  bool noAds = false;
  bool rewardedUnavailable = false;
  bool rewardedSkipped = false;
  bool gdpr = false;
  // Development build: the in-game debug menu's button shows.
  bool debugMenu = false;
};

// "A-B" with 1 <= A <= B; none for anything else.
std::optional<std::pair<int, int>> ParseLevelRange(const std::string& text);

// Parses argv; on bad options prints the usage and returns the exit code to stop with.
std::optional<int> ParseOptions(int argc, char** argv, ProgramOptions& options);

}  // namespace ql
