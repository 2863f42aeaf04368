// The level checks over the shipped levels (every authored level, and generated levels 1 to
// 200 in each generating cohort), the checks' own power to find faults in a level made
// faulty on purpose, and the level map tool.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "app/options.h"
#include "app/program.h"
#include "engine/core/math.h"

namespace ql {
namespace {
namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    char pattern[] = "/tmp/ql-levels-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempDir() { fs::remove_all(path); }
};

// Runs --check-levels and returns its report (exit code in `code`).
std::string CheckLevels(const std::string& dataDir, const std::string& cohort, int from, int to,
                        const fs::path& profile, int& code) {
  ProgramOptions options;
  options.checkLevels = true;
  options.levels = std::pair{from, to};
  options.cohort = cohort;
  options.dataDir = dataDir;
  options.profileDir = profile.string();
  testing::internal::CaptureStdout();
  code = RunProgram(options);
  return testing::internal::GetCapturedStdout();
}

std::vector<std::string> FaultLines(const std::string& report) {
  std::vector<std::string> faults;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("  ", 0) == 0) faults.push_back(line.substr(2));
  return faults;
}

struct LevelBlock {
  const char* cohort;
  int from;
  int to;
};

void PrintTo(const LevelBlock& b, std::ostream* os) {
  *os << (*b.cohort ? b.cohort : "no cohort") << " levels " << b.from << "-" << b.to;
}

class ShippedLevels : public testing::TestWithParam<LevelBlock> {};

// Built, not played: every joint on solid ground, no step, the sea where the rule puts it,
// no floating scenery, every bot and hostage in sight of the hero's approach.
TEST_P(ShippedLevels, HaveNoFaultAPlayerWouldSee) {
  const LevelBlock block = GetParam();
  TempDir dir;
  int code = -1;
  const std::string report = CheckLevels(QL_SOURCE_DATA_DIR, block.cohort, block.from, block.to,
                                         dir.path / "profile", code);
  EXPECT_EQ(FaultLines(report), std::vector<std::string>{}) << report;
  EXPECT_NE(report.find(std::to_string(block.to - block.from + 1) + " level(s) checked"),
            std::string::npos)
      << report;
  EXPECT_EQ(code, 0);
}

// No cohort: the authored levels as listed (1 and 2 replaced by the onboarding levels);
// "CounterABv1point6": levels 1 and 2 as listed too; the two generating cohorts: 1 to 200.
INSTANTIATE_TEST_SUITE_P(
    Levels, ShippedLevels,
    testing::Values(LevelBlock{"", 1, 30}, LevelBlock{"CounterABv1point6", 1, 2},
                    LevelBlock{"CheckpointRVV2", 1, 50}, LevelBlock{"CheckpointRVV2", 51, 100},
                    LevelBlock{"CheckpointRVV2", 101, 150}, LevelBlock{"CheckpointRVV2", 151, 200},
                    LevelBlock{"InfiniteLevelsV2", 1, 50}, LevelBlock{"InfiniteLevelsV2", 51, 100},
                    LevelBlock{"InfiniteLevelsV2", 101, 150},
                    LevelBlock{"InfiniteLevelsV2", 151, 200}),
    [](const testing::TestParamInfo<LevelBlock>& info) {
      const std::string cohort = *info.param.cohort ? info.param.cohort : "Authored";
      return cohort + "_" + std::to_string(info.param.from) + "_to_" +
             std::to_string(info.param.to);
    });

// A copy of the shipped data whose one level is the given sections, played for level 1.
struct FaultyData {
  TempDir dir;
  fs::path data;
  explicit FaultyData(const std::vector<nlohmann::json>& sections) {
    fs::copy(QL_SOURCE_DATA_DIR, dir.path / "data", fs::copy_options::recursive);
    data = dir.path / "data";
    nlohmann::json level = {{"asset", "LevelObjectV2"}, {"sections", nlohmann::json::array()}};
    for (std::size_t i = 0; i < sections.size(); ++i) {
      const std::string name = "test_section_" + std::to_string(i);
      nlohmann::json s = sections[i];
      s["asset"] = "SectionVariant";
      s["name"] = name;
      std::ofstream(data / "sections" / (name + ".json")) << s.dump(1);
      level["sections"].push_back({{"sectionVariant", "sections/" + name + ".json"}});
    }
    std::ofstream(data / "levels" / "test_level.json") << level.dump(1);
    nlohmann::json startup = nlohmann::json::parse(std::ifstream(data / "scenes" / "startup.json"));
    for (auto& object : startup["objects"])
      for (auto& component : object["components"])
        if (component["type"] == "GameController") {
          component["overrideLevelV2"] = "levels/test_level.json";
          component.erase("simplerOnboardingLevel1");  // or it would replace the override
          component.erase("simplerOnboardingLevel2");
        }
    std::ofstream(data / "scenes" / "startup.json") << startup.dump(1);
  }
};

nlohmann::json Element(const char* templ, Vec3 at, Vec3 scale, Vec3 rotation = Vec3(0)) {
  return {{"template", templ},
          {"localPosition", {at.x, at.y, at.z}},
          {"localRotation", {rotation.x, rotation.y, rotation.z}},
          {"localScale", {scale.x, scale.y, scale.z}}};
}

nlohmann::json Deck(float z0, float z1, float y = 7.5f, float width = 40) {
  return Element("templates/scenery/platform.json", {0, y - 5, (z0 + z1) / 2},
                 {width, 10, z1 - z0});
}

TEST(LevelChecks, FindGapsStepsFloatingScenerySunkenWaterAndHiddenBots) {
  // Section 0: a deck with a 20-unit gap at z 0..20, a floating rock, and a wall between a
  // bot and the hero's approach. Section 1: a step of 6 up at its start.
  nlohmann::json first = {
      {"bounds", {60, 40, 300}},
      {"pathPoints",
       {{{"point", {0, 7.5, -146}}}, {{"point", {0, 7.5, 0}}}, {{"point", {0, 7.5, 146}}}}},
      {"elements",
       {Deck(-150, 0), Deck(20, 150),
        Element("templates/scenery/rock.json", {50, 20, -60}, {8, 6, 8}),
        Element("templates/scenery/stone_wall.json", {0, 15, 40}, {40, 30, 2})}},
      {"bots", {{{"position", {0, 7.5, 140}}, {"botType", "Default"}}}}};
  nlohmann::json second = {
      {"bounds", {60, 40, 200}},
      {"pathPoints", {{{"point", {0, 13.5, -96}}}, {{"point", {0, 13.5, 96}}}}},
      {"elements", {Deck(-100, 100, 13.5f)}}};
  FaultyData faulty({first, second});
  int code = -1;
  const std::string report =
      CheckLevels(faulty.data.string(), "CounterABv1point6", 1, 1, faulty.dir.path / "p", code);
  EXPECT_EQ(code, 1) << report;
  auto has = [&](const std::string& text) { return report.find(text) != std::string::npos; };
  EXPECT_TRUE(has("ground: test_section_0 (0.0, 7.5, ")) << report;
  EXPECT_TRUE(has("the path runs over open water")) << report;
  EXPECT_TRUE(has("slope: ")) << report;
  EXPECT_TRUE(has("anchoring: test_section_0/Rock")) << report;
  EXPECT_TRUE(has("sight: Bot-0 Default in test_section_0")) << report;
  EXPECT_TRUE(has("by StoneWall (Wall)")) << report;
  // Without generation the sea stands at 7.5 - 15; the step lifts no path point below 7.5,
  // so the water is right here.
  EXPECT_FALSE(has("water: ")) << report;
}

TEST(LevelChecks, FindTheSeaSunkBelowALiftedPath) {
  // A generated level lifts a section that starts below 0, but the water follows the
  // section's own lowest point: the sea sinks below the path.
  auto section = [](float y) {
    return nlohmann::json{{"bounds", {60, 40, 200}},
                          {"pathPoints", {{{"point", {0, y, -96}}}, {{"point", {0, y, 96}}}}},
                          {"elements", {Deck(-100, 100, y)}}};
  };
  FaultyData faulty({section(7.5f), section(-10), section(-10), section(7.5f)});
  int code = -1;
  // Level 1 in a generating cohort: the sections stay, the lift rule applies.
  const std::string report =
      CheckLevels(faulty.data.string(), "CheckpointRVV2", 1, 1, faulty.dir.path / "p", code);
  EXPECT_NE(report.find("water: water"), std::string::npos) << report;
}

TEST(LevelMap, DrawsOneLevelOrARangeWithAContactSheet) {
  TempDir dir;
  ProgramOptions options;
  options.dataDir = QL_SOURCE_DATA_DIR;
  options.profileDir = (dir.path / "profile").string();
  options.cohort = "CheckpointRVV2";
  options.levelMap = (dir.path / "one.png").string();
  options.level = 12;
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunProgram(options), 0);
  options.level.reset();
  options.levelMap = (dir.path / "maps").string();
  options.levels = std::pair{3, 5};
  EXPECT_EQ(RunProgram(options), 0);
  testing::internal::GetCapturedStdout();
  auto isPng = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    return in && std::string(magic + 1, 3) == "PNG" && fs::file_size(file) > 10000;
  };
  EXPECT_TRUE(isPng(dir.path / "one.png"));
  for (const char* name : {"level_003.png", "level_004.png", "level_005.png", "contact_sheet.png"})
    EXPECT_TRUE(isPng(dir.path / "maps" / name)) << name;
  EXPECT_FALSE(fs::exists(dir.path / "maps" / "level_006.png"));
}

TEST(LevelMap, RefusesABadRangeAndWritesNothing) {
  struct Case {
    std::vector<std::string> args;
  };
  for (const Case& c :
       {Case{{"--level-map", "out", "--levels", "5-3"}},
        Case{{"--level-map", "out", "--levels", "0-3"}},
        Case{{"--level-map", "out", "--levels", "three"}}, Case{{"--levels", "1-3"}},
        Case{{"--level-map", "out", "--levels", "1-3", "--level", "2"}}}) {
    std::vector<char*> argv{const_cast<char*>("quiverline")};
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    ProgramOptions options;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const auto code = ParseOptions(static_cast<int>(argv.size()), argv.data(), options);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(code.has_value() && *code != 0) << c.args[c.args.size() - 1];
  }
  EXPECT_EQ(ParseLevelRange("1-200"), (std::pair{1, 200}));
  EXPECT_FALSE(ParseLevelRange("2-"));
  EXPECT_FALSE(ParseLevelRange("-2"));
}

}  // namespace
}  // namespace ql

#include "app/register_types.h"
#include "engine/assets/asset_library.h"
#include "engine/physics/physics_world.h"
#include "game/enemies/bot.h"
#include "game/enemies/hostage.h"
#include "game/hero/hero.h"

namespace ql {
namespace {

class CharacterTemplates : public testing::TestWithParam<const char*> {};

// The hero's sight ray starts inside a bot's head (or at a hostage's feet): the character's
// own body, shield, bike or chain must not be what it meets first.
TEST_P(CharacterTemplates, NeverHideThemselvesFromTheHero) {
  RegisterAllTypes();
  World world;
  PhysicsWorld& physics = PhysicsWorld::Of(world);
  AssetLibrary library(world, QL_SOURCE_DATA_DIR);
  const SceneObject* heroTemplate = library.Template("templates/hero.json");
  const SceneObject* characterTemplate = library.Template(GetParam());
  ASSERT_TRUE(heroTemplate && characterTemplate) << GetParam();
  const Hero* heroData = heroTemplate->Get<Hero>();
  ASSERT_NE(heroData, nullptr);
  // A little below the character, so that a ray from a hostage's feet meets his side.
  SceneObject& hero = world.Instantiate(*heroTemplate, Vec3(0, -1, -100), Quat(1, 0, 0, 0));
  SceneObject& character = world.Instantiate(*characterTemplate, Vec3(0), Quat(1, 0, 0, 0));
  world.Step(1.0f / 60);
  physics.SyncTransforms();
  const ITarget* target = character.Get<ITarget>();
  ASSERT_NE(target, nullptr);
  const Vec3 from = target->VisibilityCheckPosition();
  // From where the hero starts braking (130) in to where he stops (75) and closer.
  for (const float distance : {20.0f, 75.0f, 130.0f}) {
    SCOPED_TRACE(distance);
    hero.GetTransform().SetPosition(Vec3(0, -1, -distance));
    physics.SyncTransforms();
    const Vec3 to = hero.GetTransform().Position();
    const auto hit =
        physics.Raycast(from, glm::normalize(to - from), kUnlimited, heroData->m_BotDetectorLayer);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->Layer(), hero.Layer()) << "first met: " << hit->object->Name();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, CharacterTemplates,
    testing::Values("templates/bots/bot_default_a.json", "templates/bots/bot_default_b.json",
                    "templates/bots/bot_default_c.json", "templates/bots/bot_giant.json",
                    "templates/bots/bot_hulk_gun.json", "templates/bots/bot_ninja.json",
                    "templates/bots/bot_holding_hostage.json", "templates/bots/bot_in_bike.json",
                    "templates/hostages/hostage.json", "templates/hostages/hostage_held.json"),
    [](const testing::TestParamInfo<const char*>& info) {
      std::string name = fs::path(info.param).stem().string();
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
}  // namespace ql
