/*
 * Checks authored level data and derives the few figures that level building reads from a section.
 * The Validate methods change nothing: each walks its data, appends one message per problem with
 * the field and usually the index, and carries on, so one pass reports everything and an empty
 * list means no problem was found. The SectionConfigV2 methods compute afresh from the shared
 * variant on each call and return zero when the variant is missing or has too few points.
 */
#include "game/flow/level_assets.h"

#include <algorithm>

#include "engine/puppet/puppet.h"
#include "game/enemies/bot.h"
#include "game/hero/hero.h"

namespace ql {

std::vector<std::string> BotRepo::Validate() const {
  std::vector<std::string> problems;
  for (std::size_t i = 0; i < bots.size(); ++i) {
    // A template is checked where it is used: a bot needs its ragdoll to be hit at all.
    const SceneObject* bot = bots[i].botTemplate.Get();
    if (!bot) continue;
    const std::string field = "bots[" + std::to_string(i) + "].botTemplate: ";
    if (!bot->GetInChildren<Bot>(true))
      problems.push_back(field + "the template has no Bot component");
    else if (!bot->GetInChildren<Puppet>(true))
      problems.push_back(field + "the bot has no ragdoll (Puppet): no arrow could hit it");
  }
  // Walks the enum's entries rather than the list, since a type with no template would otherwise
  // never come up.
  for (const auto& [type, name] : EnumNames<BotType>::kEntries) {
    // The init-capture copies the type because a structured binding cannot be captured directly in
    // C++17.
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
  // Three Default bots and two of other types give 3 + 4 = 7.
  for (const SectionVariant::Bot& bot : sectionVariant->bots)
    difficulty += bot.botType == BotType::Default ? 1 : 2;
  return difficulty;
}

Vec3 SectionConfigV2::PathOverallDirection() const {
  if (!sectionVariant || sectionVariant->pathPoints.size() < 2) return Vec3(0);
  // Only the end points count, so bends between them do not affect the direction.
  const Vec3 span =
      sectionVariant->pathPoints.back().point - sectionVariant->pathPoints.front().point;
  const float length = glm::length(span);
  // A path that ends where it starts has length 0, and dividing by it would give NaN components.
  return length > 0 ? span / length : Vec3(0);
}

float SectionConfigV2::LowestSplinePoint() const {
  if (!sectionVariant || sectionVariant->pathPoints.empty()) return 0;
  // Starting from a real point keeps a path wholly above zero right: heights 9 and 7.5 give 7.5,
  // not 0.
  float lowest = sectionVariant->pathPoints.front().point.y;
  for (const Section::PathPoint& p : sectionVariant->pathPoints)
    lowest = std::min(lowest, p.point.y);
  return lowest;
}

}  // namespace ql

namespace ql {
namespace {
void CheckCount(std::vector<std::string>& problems, const char* field, std::size_t count,
                std::size_t limit, const char* what) {
  // The limit itself is allowed: 40 bots pass, 41 are reported.
  if (count > limit)
    problems.push_back(std::string(field) + ": " + std::to_string(count) + " " + what +
                       " in one section, more than the " + std::to_string(limit) +
                       " a section may hold");
}

void CheckElements(std::vector<std::string>& problems, const char* field,
                   const std::vector<Section::Element>& elements) {
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const SceneObject* element = elements[i].template_.Get();
    if (element && (element->GetInChildren<Hero>(true) || element->GetInChildren<Bot>(true)))
      problems.push_back(std::string(field) + "[" + std::to_string(i) +
                         "].template: scenery may not hold a hero or a bot (bots are placed "
                         "through \"bots\")");
  }
}
}  // namespace

std::vector<std::string> SectionVariant::Validate() const {
  std::vector<std::string> problems;
  for (std::size_t h = 0; h < hostages.size(); ++h) {
    for (std::size_t i = 0; i < hostages[h].attackingBotIndexes.size(); ++i) {
      const int bot = hostages[h].attackingBotIndexes[i];
      // The size is cast to int to keep the comparison signed. With three bots, indexes 0 to 2
      // pass and 3 is reported.
      if (bot >= 0 && bot < static_cast<int>(bots.size())) continue;
      problems.push_back("hostages[" + std::to_string(h) + "].attackingBotIndexes[" +
                         std::to_string(i) + "]: no bot " + std::to_string(bot) +
                         " in this section (it has " + std::to_string(bots.size()) + ")");
    }
  }
  CheckCount(problems, "bots", bots.size(), kMaxBotsPerSection, "bots");
  CheckCount(problems, "hostages", hostages.size(), kMaxHostagesPerSection, "hostages");
  // Both lists share one allowance, so 300 scenery and 201 prop elements exceed the limit of 500
  // together.
  CheckCount(problems, "elements", elements.size() + propElements.size(), kMaxElementsPerSection,
             "scenery and prop elements");
  CheckElements(problems, "elements", elements);
  CheckElements(problems, "propElements", propElements);
  return problems;
}

std::vector<std::string> LevelObjectV2::Validate() const {
  std::vector<std::string> problems;
  if (sections.empty()) problems.push_back("sections: a level needs at least one section");
  if (sections.size() > kMaxSectionsPerLevel)
    problems.push_back("sections: " + std::to_string(sections.size()) +
                       " sections, more than the " + std::to_string(kMaxSectionsPerLevel) +
                       " a level may hold");
  return problems;
}

}  // namespace ql
