// The program's command line, parsed into plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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
  bool autoplay = false;
  float autoplaySkill = 1;  // 0..1
  std::uint64_t seed = 1;
  std::optional<int> level;
  std::string lang;
  std::string tapsPath;
  std::vector<std::string> screenshots;  // FILE[@seconds]
  bool report = false;
  // Publisher services (simulated)
  std::string cohort;
  bool noAds = false;
  bool rewardedUnavailable = false;
  bool rewardedSkipped = false;
  bool gdpr = false;
};

// Parses argv; on bad options prints the usage and returns the exit code to stop with.
std::optional<int> ParseOptions(int argc, char** argv, ProgramOptions& options);

}  // namespace ql
