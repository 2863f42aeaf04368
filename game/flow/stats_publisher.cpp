/*
 * Forwards game progress to the analytics services. The level reports build a label from the text
 * and number and send it inside Swallowing, which turns an exception into a log warning.
 */
#include "game/flow/stats_publisher.h"

#include <exception>

#include "engine/core/log.h"
#include "game/runtime/constants.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql {
namespace {
// Runs fn at once on the caller's thread, so lambdas may capture the caller's arguments by
// reference. The second handler catches exceptions not derived from std::exception, which carry no
// message to log.
template <class Fn>
void Swallowing(const char* what, Fn&& fn) {
  // Analytics must never interrupt play.
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Warning("{} failed: {}", what, e.what());
  } catch (...) {
    Log::Warning("{} failed", what);
  }
}
// The text comes first: "Forest" and 7 give "Forest-7".
std::string LevelText(int levelNumber, const std::string& levelText) {
  return levelText + "-" + std::to_string(levelNumber);
}
}  // namespace

void StatsPublisher::SetCohortInGA(const std::string& dimension) {
  // An empty dimension is reported as the NoCohort value instead of an empty string.
  AnalyticsClient::SetCustomDimension01(dimension.empty() ? GameConstants::NoCohort : dimension);
}

void StatsPublisher::LevelStart(int levelNumber, const std::string& levelText) {
  Swallowing("Level start report",
             [&] { KestrelSdk::OnGameStarted(LevelText(levelNumber, levelText)); });
}

void StatsPublisher::LevelSuccess(int levelNumber, const std::string& levelText) {
  Swallowing("Level success report",
             [&] { KestrelSdk::OnGameFinished(true, 1.0, LevelText(levelNumber, levelText)); });
}

void StatsPublisher::LevelFail(int levelNumber, const std::string& levelText) {
  Swallowing("Level failure report",
             [&] { KestrelSdk::OnGameFinished(false, 1.0, LevelText(levelNumber, levelText)); });
}

void StatsPublisher::LogRVShownFor(const std::string& usecase) {
  KestrelSdk::TrackCustomEvent(usecase, {}, {}, {"Kestrel"});
}

}  // namespace ql
