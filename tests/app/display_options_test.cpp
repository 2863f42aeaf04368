// --msaa (checked, kept in the preferences, a default that fits the machine) and --fps (the
// frame summary of a windowed run).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frame_times.h"
#include "app/options.h"
#include "app/program.h"
#include "app/windowed_driver.h"
#include "engine/core/log.h"
#include "engine/prefs/preferences.h"

namespace ql {
namespace {
namespace fs = std::filesystem;

TEST(FrameTimes, NoFramesSayNoFrames) {
  FrameTimes times;
  EXPECT_EQ(times.Report(), "No frames were drawn.");
  // With no frames there is nothing to rank, so the percentile is a plain 0.
  EXPECT_EQ(times.Percentile(0.95), 0);
}

TEST(FrameTimes, ReportsTheRateThePercentilesAndTheSlowestFramesSlowestFirst) {
  FrameTimes times;
  for (int i = 0; i < 200; ++i) {
    // Slow frames are placed out of order, at 7, 40 and 150, so a list kept in order of arrival
    // would fail.
    const double slow = i == 40 ? 0.050 : i == 7 ? 0.030 : i == 150 ? 0.040 : 0.010;
    times.Add(slow);
  }
  times.Add(0.030);  // a tie with frame 7: the earlier one stays ahead
  EXPECT_EQ(times.Frames(), 201);
  const auto& slowest = times.Slowest();
  EXPECT_EQ(slowest[0].frame, 40);
  EXPECT_EQ(slowest[1].frame, 150);
  EXPECT_EQ(slowest[2].frame, 7);
  EXPECT_EQ(slowest[3].frame, 200);
  EXPECT_DOUBLE_EQ(slowest[4].seconds, 0.010);
  // Percentiles come from buckets and can be off by up to one bucket width; the extra one percent
  // absorbs rounding.
  EXPECT_NEAR(times.Percentile(0.5), 0.010, FrameTimes::kBucketSeconds * 1.01);
  EXPECT_NEAR(times.Percentile(1.0), 0.050, FrameTimes::kBucketSeconds * 1.01);
  const std::string report = times.Report();
  // 197 frames of 10 ms make 1.97 s, and 50, 40, 30 and 30 ms add 0.15 s. That gives 2.12 s, and
  // 201 / 2.12 is 94.8.
  EXPECT_NE(report.find("201 frames in 2.12 s: 94.8 frames a second"), std::string::npos) << report;
  EXPECT_NE(report.find("slowest: frame 40 50.0 ms, frame 150 40.0 ms, frame 7 30.0 ms"),
            std::string::npos)
      << report;
  EXPECT_EQ(report.back(), '.');
}

TEST(FrameTimes, FramesSlowerThanTheHistogramAndBadIntervalsAreKeptSafely) {
  FrameTimes times;
  times.Add(3.0);  // a stall of seconds: counted in the last bucket, listed as it was
  times.Add(-1);   // a clock that went back counts as an instant frame
  EXPECT_EQ(times.Slowest()[0].seconds, 3.0);
  EXPECT_EQ(times.Slowest()[1].seconds, 0.0);
  // The 3 s frame falls in the last bucket, so the percentile stops at the histogram's upper edge,
  // while Slowest still gives the true 3.0.
  EXPECT_DOUBLE_EQ(times.Percentile(1.0), FrameTimes::kBuckets * FrameTimes::kBucketSeconds);
}

struct MsaaCase {
  const char* name;
  // Either a sample count or kMsaaFitMachine, which leaves the choice to the renderer.
  int asked;
  bool software;
  int samples;
};

void PrintTo(const MsaaCase& c, std::ostream* out) {
  *out << c.name;
}

class MsaaChoice : public ::testing::TestWithParam<MsaaCase> {};

TEST_P(MsaaChoice, FollowsTheAskedNumberElseTheRenderer) {
  EXPECT_EQ(ChooseMsaaSamples(GetParam().asked, GetParam().software), GetParam().samples);
}

// Without a request a GPU gets 4 samples and a software renderer 0. A request wins over the
// renderer: 2 is kept on software and 0 on a GPU.
INSTANTIATE_TEST_SUITE_P(Renderers, MsaaChoice,
                         ::testing::Values(MsaaCase{"FitsAGpu", WindowedOptions::kMsaaFitMachine,
                                                    false, 4},
                                           MsaaCase{"FitsASoftwareRasteriser",
                                                    WindowedOptions::kMsaaFitMachine, true, 0},
                                           MsaaCase{"AskedOnSoftware", 2, true, 2},
                                           MsaaCase{"AskedOffOnAGpu", 0, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Returns the parsed sample count and hands the parser's exit code back through the pointer; an
// empty exit code means the options were accepted.
std::optional<int> ParseMsaa(const std::vector<std::string>& extra, std::optional<int>* exit) {
  std::vector<std::string> args = {"quiverline"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  ProgramOptions options;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  *exit = ParseOptions(static_cast<int>(argv.size()), argv.data(), options);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  return options.msaa;
}

TEST(MsaaOption, TakesZeroTwoOrFourAndTheFpsFlag) {
  for (int samples : {0, 2, 4}) {
    std::optional<int> exit;
    // An empty optional does not equal 0, so the first round also proves that 0 is recorded as a
    // choice and not as an absent option.
    EXPECT_EQ(ParseMsaa({"--msaa", std::to_string(samples), "--fps"}, &exit), samples);
    EXPECT_FALSE(exit.has_value());
  }
}

struct ProfileFixture : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    char pattern[] = "/tmp/ql-display-XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Runs built from these options share the test's profile folder, so what one run stores the next
  // can read. One frame is enough to get through start-up and exit.
  ProgramOptions Headless() const {
    ProgramOptions o;
    o.headless = true;
    o.frames = 1;
    o.dataDir = QL_SOURCE_DATA_DIR;
    o.profileDir = dir.string();
    return o;
  }
};

TEST_F(ProfileFixture, MsaaIsKeptForLaterRunsUntilChanged) {
  ProgramOptions first = Headless();
  first.msaa = 2;
  testing::internal::CaptureStdout();
  ASSERT_EQ(RunProgram(first), 0);
  ASSERT_EQ(RunProgram(Headless()), 0);  // no --msaa: the stored one stays
  testing::internal::GetCapturedStdout();
  // A new store reads the profile from disk, so this sees what the finished runs saved.
  EXPECT_EQ(StoredMsaa(PreferencesStore(dir)), 2);
  ProgramOptions change = Headless();
  // Zero must replace the stored 2 and be read back as 0, distinct from the empty result for
  // nothing stored.
  change.msaa = 0;
  testing::internal::CaptureStdout();
  ASSERT_EQ(RunProgram(change), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(StoredMsaa(PreferencesStore(dir)), 0);
}

TEST_F(ProfileFixture, NothingStoredMeansWhatFitsTheMachine) {
  EXPECT_EQ(StoredMsaa(PreferencesStore(dir)), std::nullopt);
}

TEST_F(ProfileFixture, AStoredValueThatIsNotASampleCountIsWarnedAboutAndNotUsed) {
  {
    PreferencesStore prefs(dir);
    prefs.SetInt(kMsaaPreference, 3);
    ASSERT_TRUE(prefs.Save());
  }
  // Created before StoredMsaa is called, so the warning is logged while the capture exists.
  LogCapture log;
  PreferencesStore prefs(dir);
  EXPECT_EQ(StoredMsaa(prefs), std::nullopt);
  EXPECT_EQ(log.Count(LogLevel::Warning, "display.msaa"), 1);
  EXPECT_EQ(prefs.GetInt(kMsaaPreference), 3) << "the player's file is not changed behind them";
}

TEST_F(ProfileFixture, FpsPrintsTheFrameSummaryAtTheEndOfAWindowedRun) {
  // The drivers let a windowed run work without a display or sound device, and must be set before
  // the program starts SDL. The last argument, 0, keeps a value already in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ProgramOptions o = Headless();
  o.headless = false;
  // Four frames give the summary a known count to search for; the times vary by machine, so only
  // the wording around them is checked.
  o.frames = 4;
  o.fps = true;
  testing::internal::CaptureStdout();
  const int exit = RunProgram(o);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(exit, 0);
  EXPECT_NE(out.find("4 frames in "), std::string::npos) << out;
  EXPECT_NE(out.find(" frames a second; median "), std::string::npos) << out;
  EXPECT_NE(out.find("slowest: frame "), std::string::npos) << out;
}

}  // namespace
}  // namespace ql
