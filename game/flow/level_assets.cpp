/*
 * Checks the bot repository and derives a section's difficulty, direction and lowest height from
 * its variant. The three figures ignore the section's offset, which callers add where they need
 * it, and are zero when there is no variant.
 */
#include "game/flow/level_assets.h"

#include <algorithm>

namespace ql {

std::vector<std::string> BotRepo::Validate() const {
  std::vector<std::string> problems;
  for (const auto& [type, name] : EnumNames<BotType>::kEntries) {
    const auto named = std::count_if(bots.begin(), bots.end(),
                                     [type = type](const BotInfo& b) { return b.botType == type; });
    if (named == 0) problems.push_back(std::string("bots: no template for bots of type ") + name);
    if (named > 1)
      problems.push_back("bots: " + std::to_string(named) + " templates for bots of type " + name +
                         " (only one can be used)");
  }
  return problems;
}

int SectionConfigV2::BotDifficulty() const {
  if (!sectionVariant) return 0;
  int difficulty = 0;
  // Two Default bots and one of another type give 1 + 1 + 2 = 4.
  for (const SectionVariant::Bot& bot : sectionVariant->bots)
    difficulty += bot.botType == BotType::Default ? 1 : 2;
  return difficulty;
}

Vec3 SectionConfigV2::PathOverallDirection() const {
  if (!sectionVariant || sectionVariant->pathPoints.size() < 2) return Vec3(0);
  const Vec3 span =
      sectionVariant->pathPoints.back().point - sectionVariant->pathPoints.front().point;
  const float length = glm::length(span);
  // Path ends that coincide would divide by zero and give NaN. A span of (0, 3, 4) has length 5
  // and gives (0, 0.6, 0.8).
  return length > 0 ? span / length : Vec3(0);
}

float SectionConfigV2::LowestSplinePoint() const {
  if (!sectionVariant || sectionVariant->pathPoints.empty()) return 0;
  // Starting from a real point rather than 0 keeps the result right for paths wholly above zero:
  // heights 5, 3, 8 give 3.
  float lowest = sectionVariant->pathPoints.front().point.y;
  for (const Section::PathPoint& p : sectionVariant->pathPoints)
    lowest = std::min(lowest, p.point.y);
  return lowest;
}

}  // namespace ql
