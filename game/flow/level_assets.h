// Level data: the level list, level assets made of path sections, section variants with
// their scenery, path points, bots and hostages, and the bot repository.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/enemies/bot_types.h"

namespace ql {

// One bot kind and the template its bots are made from.
struct BotInfo {
  BotType botType = BotType::Default;
  Ref<SceneObject> botTemplate;
  static void DeclareFields(FieldList<BotInfo>& f) {
    f.Add("botType", &BotInfo::botType)
        .Required()
        .Add("botTemplate", &BotInfo::botTemplate)
        .Required();
  }
};

// Sections and the generator may place a bot of any type, so the repository gives each type
// exactly one template: a type left out (or named twice, shadowing another) would leave
// bots unbuilt mid-level.
struct BotRepo {
  std::vector<BotInfo> bots;
  static void DeclareFields(FieldList<BotRepo>& f) { f.Add("bots", &BotRepo::bots); }
  std::vector<std::string> Validate() const;
};

// What one section or level may hold: several times the shipped data's largest, and far below
// what would drag a level to a crawl (hundreds of bots in one section) or never end.
inline constexpr std::size_t kMaxBotsPerSection = 40;
inline constexpr std::size_t kMaxHostagesPerSection = 20;
inline constexpr std::size_t kMaxElementsPerSection = 500;
inline constexpr std::size_t kMaxSectionsPerLevel = 400;
// How far a section may be shifted from where the path would put it, on each axis.
inline constexpr double kMaxSectionOffset = 500;

struct Section {
  struct Element {
    Ref<SceneObject> template_;
    Vec3 localPosition{0};
    Vec3 localRotation{0};
    Vec3 localScale{6, 10, 20.1f};
    static void DeclareFields(FieldList<Element>& f) {
      f.Add("template", &Element::template_)
          .Add("localPosition", &Element::localPosition)
          .Range(-10000, 10000)
          .Add("localRotation", &Element::localRotation)
          .Range(-360, 360)
          .Add("localScale", &Element::localScale)
          .Range(0.001, 10000);
    }
  };
  struct PathPoint {
    Vec3 point{0};
    static void DeclareFields(FieldList<PathPoint>& f) {
      f.Add("point", &PathPoint::point).Range(-10000, 10000);
    }
  };

  std::string name;  // the asset's name, given to the section's scene object
  Vec3 bounds{1, 1, 1};
  std::vector<Element> elements;
  std::vector<PathPoint> pathPoints;

  static void DeclareFields(FieldList<Section>& f) {
    f.Add("name", &Section::name)
        .Add("bounds", &Section::bounds)
        .Range(0, 10000)
        .Add("elements", &Section::elements)
        .Add("pathPoints", &Section::pathPoints);
  }
};

struct SectionVariant : Section {
  struct Bot {
    Vec3 position{0};
    BotType botType = BotType::Default;
    Vec3 moveToPoint{0};
    float minHeroDistanceForBotMove = 120;
    static void DeclareFields(FieldList<Bot>& f) {
      f.Add("position", &Bot::position)
          .Range(-10000, 10000)
          .Add("botType", &Bot::botType)
          .Add("moveToPoint", &Bot::moveToPoint)
          .Range(-10000, 10000)
          .Add("minHeroDistanceForBotMove", &Bot::minHeroDistanceForBotMove)
          .Range(0, 10000);
    }
  };
  struct Hostage {
    Vec3 position{0};
    Vec3 startingRotation{0, 180, 0};
    std::vector<int> attackingBotIndexes;
    static void DeclareFields(FieldList<Hostage>& f) {
      f.Add("position", &Hostage::position)
          .Range(-10000, 10000)
          .Add("startingRotation", &Hostage::startingRotation)
          .Range(-360, 360)
          .Add("attackingBotIndexes", &Hostage::attackingBotIndexes)
          .Range(0, 1000);
    }
  };

  std::vector<Element> propElements;
  std::vector<Bot> bots;
  int levelAccess = 0;
  std::vector<Hostage> hostages;

  static void DeclareFields(FieldList<SectionVariant>& f) {
    f.Inherit<Section>()
        .Add("propElements", &SectionVariant::propElements)
        .Add("bots", &SectionVariant::bots)
        .Add("levelAccess", &SectionVariant::levelAccess)
        .Range(0, 1000000)
        .Add("hostages", &SectionVariant::hostages);
  }
  // A hostage's attackers are bots of this section; counts stay within what a level can play;
  // no element makes a second hero.
  std::vector<std::string> Validate() const;
};

struct SectionConfigV2 {
  std::shared_ptr<SectionVariant> sectionVariant;
  Vec3 offset{0};

  // 1 per ordinary bot, 2 per bot of any other type.
  int BotDifficulty() const;
  // Unit vector from the variant's first path point to its last (zero without two points).
  Vec3 PathOverallDirection() const;
  // Lowest path point's height, 0 without points.
  float LowestSplinePoint() const;

  static void DeclareFields(FieldList<SectionConfigV2>& f) {
    f.Add("sectionVariant", &SectionConfigV2::sectionVariant)
        .Required()
        .Add("offset", &SectionConfigV2::offset)
        .Range(-kMaxSectionOffset, kMaxSectionOffset);
  }
};

struct LevelObjectV2 {
  std::vector<SectionConfigV2> sections;
  Ref<SceneObject> defaultBot;
  Ref<SceneObject> defaultHostage;
  bool DoesContainHostageWithChain = false;
  static void DeclareFields(FieldList<LevelObjectV2>& f) {
    f.Add("sections", &LevelObjectV2::sections)
        .Add("defaultBot", &LevelObjectV2::defaultBot)
        .Add("defaultHostage", &LevelObjectV2::defaultHostage)
        .Add("DoesContainHostageWithChain", &LevelObjectV2::DoesContainHostageWithChain);
  }
  // A level without sections has no path to run (and a generator pool without them has
  // nothing to draw from).
  std::vector<std::string> Validate() const;
};

struct LevelObjectV2List {
  std::vector<std::shared_ptr<LevelObjectV2>> levelObjects;
  static void DeclareFields(FieldList<LevelObjectV2List>& f) {
    f.Add("levelObjects", &LevelObjectV2List::levelObjects);
  }
};

// The result of building a level.
struct LevelInfo {
  float LowestSplinePoint = 7.5f;
  std::vector<Vec3> Offset;
};

}  // namespace ql
