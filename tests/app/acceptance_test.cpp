// Whole-game acceptance: the program itself plays levels headless, many at once, as
// separate processes (each run is a whole game with its own profile). The built-in player
// at full skill must win every authored level and the generated levels of the checkpoint
// cohort; at half skill it must both win and lose; and a level in which nobody shoots is
// lost to the bots, with the failure screen and the cross promotion a second later and
// the level number kept.
#include <gtest/gtest.h>
#include <sched.h>  // the cores this process may use

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/preferences.h"

#ifndef QL_GAME_BINARY
#define QL_GAME_BINARY ""
#endif

namespace ql {
namespace {
namespace fs = std::filesystem;

struct LevelRun {
  std::string name;
  std::string cohort;
  int level = 1;
  float skill = 1;
  bool shoots = true;  // false: one tap starts the run and nobody touches the screen again
};

struct RunResult {
  std::string outcome;  // "won", "lost" or what the program said instead
  std::string output;
  bool hostageKilled = false;
};

// Each run gets its own profile; options are built by this test only (no outside text).
class Acceptance : public ::testing::Test {
 protected:
  fs::path dir;

  void SetUp() override {
    ASSERT_TRUE(fs::exists(QL_GAME_BINARY))
        << "the game under test, " << QL_GAME_BINARY
        << ", is missing: build it first (scripts/build release)";
    char pattern[] = "/tmp/ql-acceptance-XXXXXX";
    dir = mkdtemp(pattern);
    // The one tap that starts a run in which nobody shoots.
    std::ofstream(dir / "start_tap.txt") << "1.0 270 400\n";
  }
  void TearDown() override { fs::remove_all(dir); }

  RunResult Run(const LevelRun& run, std::size_t index) const {
    const fs::path profile = dir / ("run" + std::to_string(index));
    const fs::path out = dir / ("run" + std::to_string(index) + ".txt");
    const fs::path trace = dir / ("run" + std::to_string(index) + ".jsonl");
    std::string command = std::string(QL_GAME_BINARY) + " --headless --level " +
                          std::to_string(run.level) + " --profile " + profile.string() +
                          " --trace " + trace.string();
    if (run.shoots) {
      command += " --autoplay --seed 7 --autoplay-skill " + std::to_string(run.skill);
    } else {
      command += " --seconds 240 --taps " + (dir / "start_tap.txt").string();
    }
    if (!run.cohort.empty()) command += " --cohort " + run.cohort;
    command += " >" + out.string() + " 2>&1";
    const int status = std::system(command.c_str());
    RunResult result;
    std::ifstream in(out);
    result.output.assign(std::istreambuf_iterator<char>(in), {});
    const std::size_t at = result.output.rfind("Outcome: ");
    result.outcome = at == std::string::npos
                         ? "no outcome (exit status " + std::to_string(status) + ")"
                         : result.output.substr(at + 9, result.output.find('\n', at) - at - 9);
    std::ifstream events(trace);
    for (std::string line; std::getline(events, line);) {
      if (line.find("\"OnHostageKilled\"") != std::string::npos) result.hostageKilled = true;
    }
    fs::remove(trace);
    return result;
  }

  // Runs every level on a few workers at once.
  std::vector<RunResult> RunAll(const std::vector<LevelRun>& runs) const {
    std::vector<RunResult> results(runs.size());
    std::atomic<std::size_t> next{0};
    // As many as the cores this test may use (ctest gives it six), not the machine's count.
    cpu_set_t cores;
    const int usable = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
    const unsigned workers = static_cast<unsigned>(std::clamp(usable, 1, 6));
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
      pool.emplace_back([&] {
        for (std::size_t i = next++; i < runs.size(); i = next++) results[i] = Run(runs[i], i);
      });
    }
    for (std::thread& t : pool) t.join();
    return results;
  }

  // The names of the runs whose outcome is not the expected one, with what happened.
  static std::string Unexpected(const std::vector<LevelRun>& runs,
                                const std::vector<RunResult>& results, const std::string& want) {
    std::string list;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (results[i].outcome != want) list += "\n  " + runs[i].name + ": " + results[i].outcome;
    }
    return list;
  }
};

std::vector<LevelRun> AuthoredLevels() {
  std::vector<LevelRun> runs;
  // Outside the counter cohort levels 1 and 2 are the simpler onboarding levels.
  runs.push_back({"onboarding level 1", "", 1});
  runs.push_back({"onboarding level 2", "", 2});
  // In it, level n plays the nth authored level.
  for (int n = 1; n <= 30; ++n)
    runs.push_back({"level " + std::to_string(n), "CounterABv1point6", n});
  return runs;
}

std::vector<LevelRun> GeneratedLevels(int from, int to) {
  std::vector<LevelRun> runs;
  for (int n = from; n <= to; ++n)
    runs.push_back({"generated level " + std::to_string(n), "CheckpointRVV2", n});
  return runs;
}

TEST_F(Acceptance, FullSkillWinsEveryAuthoredLevel) {
  const auto runs = AuthoredLevels();
  const auto results = RunAll(runs);
  EXPECT_EQ(Unexpected(runs, results, "won"), "");
}

// Generated levels 1 to 150 in three parts, each well inside a test's time limit.
class GeneratedAcceptance : public Acceptance, public ::testing::WithParamInterface<int> {};

TEST_P(GeneratedAcceptance, FullSkillWinsTheseGeneratedLevelsInTheCheckpointCohort) {
  const int from = GetParam();
  const auto runs = GeneratedLevels(from, from + 49);
  const auto results = RunAll(runs);
  EXPECT_EQ(Unexpected(runs, results, "won"), "");
}

INSTANTIATE_TEST_SUITE_P(Acceptance, GeneratedAcceptance, ::testing::Values(1, 51, 101),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Levels" + std::to_string(info.param) + "To" +
                                  std::to_string(info.param + 49);
                         });

TEST_F(Acceptance, HalfSkillWinsSomeLevelsAndLosesOthers) {
  auto runs = AuthoredLevels();
  for (LevelRun& run : runs) run.skill = 0.5f;
  const auto results = RunAll(runs);
  const auto won = std::count_if(results.begin(), results.end(),
                                 [](const RunResult& r) { return r.outcome == "won"; });
  const auto lost = std::count_if(results.begin(), results.end(),
                                  [](const RunResult& r) { return r.outcome == "lost"; });
  EXPECT_GT(won, 0) << Unexpected(runs, results, "won");
  EXPECT_GT(lost, 0);
  EXPECT_EQ(won + lost, static_cast<long>(runs.size())) << "every level ends";
}

// Every authored level has a bot that walks up to a hero who never shoots (gunners stand
// their ground, so they never come alone), and the first to reach him ends the level.
TEST_F(Acceptance, EveryAuthoredLevelIsLostToTheBotsWhenNobodyShoots) {
  auto runs = AuthoredLevels();
  for (LevelRun& run : runs) run.shoots = false;
  const auto results = RunAll(runs);
  EXPECT_EQ(Unexpected(runs, results, "lost"), "");
  for (std::size_t i = 0; i < runs.size(); ++i)
    EXPECT_FALSE(results[i].hostageKilled) << runs[i].name << ": lost to a bot, not a hostage";
}

TEST_F(Acceptance, ALevelInWhichNobodyShootsIsLostToTheBotsAndShowsTheFailureScreen) {
  // One tap starts the run; then the bots walk up to the hero.
  const fs::path taps = dir / "taps.txt";
  std::ofstream(taps) << "1.0 270 400\n";
  const fs::path trace = dir / "trace.jsonl";
  const fs::path profile = dir / "profile";
  const std::string command =
      std::string(QL_GAME_BINARY) +
      " --headless --level 3 --cohort CounterABv1point6 --seconds 90 --taps " + taps.string() +
      " --trace " + trace.string() + " --profile " + profile.string() + " >" +
      (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  double lostAt = -1, promoAt = -1;
  bool won = false;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const auto record = nlohmann::json::parse(line);
    const auto& data = record["data"];
    if (record["kind"] != "publisher") continue;
    if (data["call"] == "OnGameFinished") {
      won = won || data["levelComplete"].get<bool>();
      if (lostAt < 0 && !data["levelComplete"].get<bool>()) lostAt = record["time"].get<double>();
    }
    if (data["call"] == "ShowCrossPromo" && promoAt < 0) promoAt = record["time"].get<double>();
  }
  ASSERT_GE(lostAt, 0) << "the level was lost";
  EXPECT_FALSE(won);
  EXPECT_NEAR(promoAt - lostAt, 1.0, 0.05) << "the end screen follows a second later";
  EXPECT_EQ(PreferencesStore(profile).GetInt("KEY_CURRENT_LEVEL_NULBER"), 3)
      << "a loss keeps the level";
}

}  // namespace
}  // namespace ql
