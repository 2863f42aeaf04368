// StatsPublisher: reports level starts and ends, rewarded-video views and the cohort to the
// publisher's analytics. Failures never reach the caller.
#pragma once

#include <string>

namespace ql {

struct StatsPublisher {
  static void SetCohortInGA(const std::string& dimension);
  static void LevelStart(int levelNumber, const std::string& levelText);
  static void LevelSuccess(int levelNumber, const std::string& levelText);
  static void LevelFail(int levelNumber, const std::string& levelText);
  static void LogRVShownFor(const std::string& usecase);
};

}  // namespace ql
