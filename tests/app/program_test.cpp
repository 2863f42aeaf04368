/*
 * Runs the whole program in-process through RunProgram and judges it by what it leaves behind:
 * exit code, captured output, the JSON-lines trace and the saved preferences. Each test fills a
 * ProgramOptions, points it at the shipped data or at an altered copy, and keeps what it writes
 * under the fixture's temporary directory. The report test is the exception: it feeds a
 * handwritten event log straight to AnalyticsReport.
 */
#include "app/program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/prefs/preferences.h"

namespace ql {
namespace {
namespace fs = std::filesystem;

struct ProgramRun : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/ql-program-XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Parses one JSON value per line. A malformed line throws and so fails the calling test, while a
  // missing file gives an empty list, which callers must not take for success.
  std::vector<nlohmann::json> TraceLines(const fs::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
};

TEST_F(ProgramRun, HeadlessRunGoesFromTheStartupSceneToTheGameSceneAndTracesIt) {
  ProgramOptions options;
  options.headless = true;
  options.seconds = 1.0;
  options.dataDir = QL_SOURCE_DATA_DIR;
  options.profileDir = (dir / "profile").string();
  options.tracePath = (dir / "trace.jsonl").string();
  ASSERT_EQ(RunProgram(options), 0);
  std::vector<int> loads;
  bool saved = false;
  for (const auto& line : TraceLines(dir / "trace.jsonl")) {
    ASSERT_TRUE(line.contains("frame") && line.contains("time") && line.contains("real"));
    if (line["kind"] == "scene_load") loads.push_back(line["data"]["index"]);
    // The kind is tested first because "data" has other keys in other kinds of line, and reading
    // an absent key of a const JSON object is undefined.
    if (line["kind"] == "prefs" && line["data"]["op"] == "save") saved = true;
  }
  EXPECT_EQ(loads, (std::vector<int>{0, 1}));
  EXPECT_TRUE(saved) << "preferences are saved on quit";
  EXPECT_TRUE(fs::exists(dir / "profile" / "prefs.json"));
}

TEST_F(ProgramRun, DataProblemsStopTheStartAndValidateDataListsThem) {
  fs::copy(QL_SOURCE_DATA_DIR, dir / "data", fs::copy_options::recursive);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before RunProgram reads it.
  std::ofstream(dir / "data" / "scenes" / "game.json")
      << R"({"scene": "Game", "objects": [{"name": "X", "components": [{"type": "NoSuchThing"}]}]})";
  ProgramOptions options;
  options.headless = true;
  options.frames = 1;
  options.dataDir = (dir / "data").string();
  options.profileDir = (dir / "profile").string();
  options.validateData = true;
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram(options), 1);
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(
      out.find("scenes/game.json: X.components[0].type: unknown component type \"NoSuchThing\""),
      std::string::npos)
      << out;
  // The same broken data again, now as an ordinary start: it must also end with 1 rather than run
  // its single frame.
  options.validateData = false;
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram(options), 1);
  testing::internal::GetCapturedStderr();
}

TEST_F(ProgramRun, ShippedDataHasNoProblems) {
  ProgramOptions options;
  options.validateData = true;
  options.dataDir = QL_SOURCE_DATA_DIR;
  EXPECT_EQ(RunProgram(options), 0);
}

}  // namespace
}  // namespace ql

namespace ql {
namespace {

// A level with nothing to shoot: the hero runs it by himself, wins, and the next level loads.
TEST_F(ProgramRun, AutomatedRunOfLevelOneWinsWritesTheNextLevelAndReloads) {
  fs::copy(QL_SOURCE_DATA_DIR, dir / "data", fs::copy_options::recursive);
  const fs::path data = dir / "data";
  // The path runs from z -150 to 150, the full 300 of the bounds, and the section lists neither
  // bots nor hostages. The level uses it twice.
  std::ofstream(data / "sections" / "test_run.json")
      << R"({"asset": "SectionVariant", "name": "test_run",
      "bounds": [40, 10, 300], "pathPoints": [{"point": [0, 0, -150]}, {"point": [0, 0, 150]}]})";
  std::ofstream(data / "levels" / "test_level.json") << R"({"asset": "LevelObjectV2", "sections": [
      {"sectionVariant": "sections/test_run.json"}, {"sectionVariant": "sections/test_run.json"}]})";
  nlohmann::json startup = nlohmann::json::parse(std::ifstream(data / "scenes" / "startup.json"));
  // The controller is found by its component type, so the test does not depend on which object of
  // the scene carries it.
  for (auto& object : startup["objects"]) {
    for (auto& component : object["components"]) {
      if (component["type"] == "GameController")
        component["overrideLevelV2"] = "levels/test_level.json";
    }
  }
  std::ofstream(data / "scenes" / "startup.json") << startup.dump(2);

  ProgramOptions options;
  options.headless = true;
  options.autoplay = true;
  options.level = 1;
  options.cohort = "CounterABv1point6";  // no onboarding replacement of the override
  options.dataDir = data.string();
  options.profileDir = (dir / "profile").string();
  options.tracePath = (dir / "trace.jsonl").string();
  ASSERT_EQ(RunProgram(options), 0);
  std::vector<std::string> states;
  int gameLoads = 0;
  for (const auto& line : TraceLines(dir / "trace.jsonl")) {
    if (line["kind"] == "hero_state") states.push_back(line["data"]["to"]);
    // Index 1 is the game scene: one load comes from the start-up scene and one follows the win,
    // hence the 2 expected below.
    if (line["kind"] == "scene_load" && line["data"]["index"] == 1) ++gameLoads;
  }
  ASSERT_FALSE(states.empty());
  EXPECT_NE(std::find(states.begin(), states.end(), "ReachedFinish"), states.end());
  EXPECT_EQ(gameLoads, 2) << "the game scene reloads for the next level";
  // A new store opened on the profile after the run has ended shows that the number reached the
  // disk: started at 1, saved as 2.
  EXPECT_EQ(PreferencesStore(dir / "profile").GetInt("KEY_CURRENT_LEVEL_NULBER"), 2);
}

}  // namespace
}  // namespace ql

#include "app/analytics_report.h"

namespace ql {
namespace {

TEST_F(ProgramRun, ReportCountsStartsWinsAndFailsPerLevelAndVideosPerUseCase) {
  std::ofstream(dir / "analytics.jsonl") << R"({"event": "level_start", "level": "Level-2"}
{"event": "level_end", "level": "Level-2", "complete": false, "score": 1.0}
{"event": "level_start", "level": "Level-2"}
{"event": "level_end", "level": "Level-2", "complete": true, "score": 1.0}
{"event": "level_start", "level": "Level-12"}
{"event": "custom", "name": "SkipLevelRV"}
not json
{"event": "custom", "name": "SkipLevelRV"}
)";
  const std::string report = AnalyticsReport(dir / "analytics.jsonl");
  EXPECT_NE(report.find("Level-2: 2 / 1 / 1"), std::string::npos) << report;
  EXPECT_NE(report.find("Level-12: 1 / 0 / 0"), std::string::npos) << report;
  // Plain text order would put Level-12 first, since '1' sorts before '2'.
  EXPECT_LT(report.find("Level-2:"), report.find("Level-12:")) << "levels in number order";
  EXPECT_NE(report.find("SkipLevelRV: 2"), std::string::npos) << report;
  EXPECT_NE(report.find("line 7"), std::string::npos) << "the bad line is named";
}

TEST_F(ProgramRun, TheSameLevelDumpsIdenticallyAcrossRuns) {
  // Each dump gets its own profile, so the second run cannot repeat the first by reading its saved
  // state. The check inside is an EXPECT because a fatal ASSERT cannot be used in a function that
  // returns a value.
  auto dumpOf = [&](const char* profile) {
    ProgramOptions options;
    options.dumpLevel = true;
    options.level = 37;
    options.cohort = "CheckpointRVV2";
    options.dataDir = QL_SOURCE_DATA_DIR;
    options.profileDir = (dir / profile).string();
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunProgram(options), 0);
    return testing::internal::GetCapturedStdout();
  };
  const std::string first = dumpOf("a");
  // Without this, two empty dumps would compare equal and pass.
  EXPECT_NE(first.find("\"sections\""), std::string::npos);
  EXPECT_EQ(first, dumpOf("b"));
}

}  // namespace
}  // namespace ql
