// Bad options, bad data folders and bad outside files: each gets a clear message and a
// non-zero exit, and a refused run writes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/analytics_report.h"
#include "app/options.h"
#include "app/program.h"
#include "engine/prefs/preferences.h"

namespace ql {
namespace {
namespace fs = std::filesystem;

// Each test works in a temporary folder of its own, which holds its data copy, profile and outside
// files and is deleted in TearDown. The program runs inside the test process through RunProgram,
// so its exit code comes back as a plain return value.
struct BadInput : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    // mkdtemp replaces the X characters in place and creates the folder, so the pattern has to be
    // a writable array rather than a pointer to a literal.
    char pattern[] = "/tmp/ql-badinput-XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Damage is done to this copy, so the source data folder stays intact for the other tests.
  fs::path CopyOfData() {
    fs::copy(QL_SOURCE_DATA_DIR, dir / "data", fs::copy_options::recursive);
    return dir / "data";
  }
  // Runs the program and returns what it printed on stderr.
  std::string Run(const ProgramOptions& options, int expectedExit) {
    // Both captures are ended before the result is checked, because GoogleTest allows one active
    // capture per stream and a test may call Run twice. The stdout text is dropped; capturing it
    // only keeps the test log quiet.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int exit = RunProgram(options);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // An ASSERT macro returns without a value and would not compile in a function that returns a
    // string, so a wrong exit code is recorded and the text is still returned.
    EXPECT_EQ(exit, expectedExit) << err;
    return err;
  }
  // The profile path lies inside the temporary folder, so a run started from these options keeps
  // its profile apart from other tests.
  ProgramOptions Validate(const fs::path& data) {
    ProgramOptions options;
    options.validateData = true;
    options.dataDir = data.string();
    options.profileDir = (dir / "profile").string();
    return options;
  }
};

// ---- refused options write nothing ----

struct RefusedRun {
  const char* name;
  // Spoils options that are otherwise usable. It also gets the temporary folder, so a case can
  // create the file its option points to.
  std::function<void(ProgramOptions&, const fs::path& dir)> set;
  const char* message;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failure would
// show the struct as raw bytes.
void PrintTo(const RefusedRun& c, std::ostream* out) {
  *out << c.name;
}

// BadInput already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class RefusedRuns : public BadInput, public ::testing::WithParamInterface<RefusedRun> {};

// The starting options ask for level 5 and a trace file while the profile on disk holds level 3. A
// run that went too far before refusing would show as a changed level or an existing trace.
TEST_P(RefusedRuns, ExitWithAMessageBeforeWritingAnything) {
  const RefusedRun& c = GetParam();
  const fs::path profile = dir / "profile";
  fs::create_directories(profile);
  {
    // The inner scope ends this store once the 3 is saved. The check after the run builds a new
    // store, so it reads what is on disk and not a value left in memory.
    PreferencesStore prefs(profile);
    prefs.SetInt("KEY_CURRENT_LEVEL_NULBER", 3);
    ASSERT_TRUE(prefs.Save());
  }
  ProgramOptions options;
  options.headless = true;
  options.seconds = 1.0;
  options.level = 5;
  options.dataDir = QL_SOURCE_DATA_DIR;
  options.profileDir = profile.string();
  options.tracePath = (dir / "trace.jsonl").string();
  // Applied last, so a case can override any of the options set above.
  c.set(options, dir);
  // Refused options exit with 2, while a refused data folder exits with 1 in the tests further
  // down.
  const std::string err = Run(options, 2);
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
  EXPECT_EQ(PreferencesStore(profile).GetInt("KEY_CURRENT_LEVEL_NULBER"), 3)
      << "the stored level is untouched";
  EXPECT_FALSE(fs::exists(dir / "trace.jsonl")) << "no trace is started";
}

INSTANTIATE_TEST_SUITE_P(
    Options, RefusedRuns,
    ::testing::Values(RefusedRun{"BadTapsFile",
                                 [](ProgramOptions& o, const fs::path& d) {
                                   // The temporary stream is destroyed at the end of the
                                   // statement, so the file is flushed and closed before the
                                   // program opens it. Its line has two fields where at least
                                   // three are needed.
                                   std::ofstream(d / "bad.txt") << "1 2\n";
                                   o.tapsPath = (d / "bad.txt").string();
                                 },
                                 "bad.txt:1: expected \"time x y [hold]\""},
                      RefusedRun{"MissingTapsFile",
                                 [](ProgramOptions& o, const fs::path& d) {
                                   o.tapsPath = (d / "none.txt").string();
                                 },
                                 "cannot open the taps file: the file does not exist"},
                      RefusedRun{"TapsFileIsAPipe",
                                 [](ProgramOptions& o, const fs::path& d) {
                                   ::mkfifo((d / "pipe.txt").c_str(), 0600);
                                   // The pipe exists, so a check for existence alone would let it
                                   // through, and a plain open for reading would then block
                                   // because nothing writes to it.
                                   o.tapsPath = (d / "pipe.txt").string();
                                 },
                                 "it is a named pipe, not a regular file"},
                      RefusedRun{"ScreenshotTimeNotANumber",
                                 [](ProgramOptions& o, const fs::path& d) {
                                   o.screenshots = {(d / "a.png").string() + "@abc"};
                                 },
                                 "expected FILE[@seconds]"},
                      RefusedRun{"ScreenshotTimeNotFinite",
                                 [](ProgramOptions& o, const fs::path& d) {
                                   // The usual C number parsers accept "nan", so this case needs a
                                   // check for a finite value besides the one for a number.
                                   o.screenshots = {(d / "a.png").string() + "@nan"};
                                 },
                                 "expected FILE[@seconds]"},
                      RefusedRun{"ScreenshotFolderMissing",
                                 [](ProgramOptions& o, const fs::path& d) {
                                   // The time is well formed here, which leaves the missing folder
                                   // as the only reason to refuse.
                                   o.screenshots = {(d / "no" / "a.png").string() + "@1"};
                                 },
                                 "does not exist"},
                      // Not writable even for the super-user.
                      RefusedRun{"ScreenshotFolderNotWritable",
                                 [](ProgramOptions& o, const fs::path&) {
                                   o.screenshots = {"/proc/a.png@1"};
                                 },
                                 "the folder \"/proc\" is not writable"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadOption {
  const char* name;
  std::vector<std::string> args;
};

class BadOptions : public ::testing::TestWithParam<BadOption> {};

TEST_P(BadOptions, AreRefusedByTheCommandLine) {
  // All strings are added before any pointer is taken. Growing args later could move the strings
  // and leave argv pointing at freed memory.
  std::vector<std::string> args = {"quiverline"};
  for (const std::string& a : GetParam().args) args.push_back(a);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  ProgramOptions options;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // An empty result means the run may go on; a value is the exit code to stop with. That is why
  // the next check must pass before the value is dereferenced.
  const std::optional<int> exit = ParseOptions(static_cast<int>(argv.size()), argv.data(), options);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(exit.has_value()) << "the option was accepted";
  EXPECT_NE(*exit, 0);
}

// The two text cases break UTF-8 in different ways: the bytes ff and fe can never occur in it,
// while c3 opens a two-byte sequence whose second byte is absent.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadOptions,
    ::testing::Values(
        BadOption{"SecondsNan", {"--headless", "--seconds", "nan"}},
        BadOption{"SecondsInfinite", {"--headless", "--seconds", "inf"}},
        BadOption{"SpeedNan", {"--headless", "--speed", "nan"}},
        BadOption{"SkillNan", {"--autoplay", "--autoplay-skill", "nan"}},
        BadOption{"CohortNotUtf8", {"--cohort", "\xff\xfe"}},
        BadOption{"LangNotUtf8", {"--lang", "\xc3"}}, BadOption{"LevelZero", {"--level", "0"}},
        BadOption{"LevelTooLarge", {"--level", "1000001"}}, BadOption{"MsaaThree", {"--msaa", "3"}},
        BadOption{"MsaaEight", {"--msaa", "8"}}, BadOption{"MsaaNegative", {"--msaa", "-1"}},
        BadOption{"MsaaNotANumber", {"--msaa", "four"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- data folders the validator must refuse ----

TEST_F(BadInput, ValidateDataPrintsOneSummaryLine) {
  // Run is not used here because it throws stdout away, and the summary line is printed there.
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunProgram(Validate(QL_SOURCE_DATA_DIR)), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  // The number of files is left out of the search, so adding data files does not break the test.
  EXPECT_NE(out.find(" file(s) checked, 0 problem(s)."), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

struct BrokenFolder {
  const char* name;
  // Receives the root of the copied data folder and may change or delete anything below it.
  std::function<void(const fs::path& data)> damage;
  const char* problem;
};

void PrintTo(const BrokenFolder& c, std::ostream* out) {
  *out << c.name;
}

class BrokenFolders : public BadInput, public ::testing::WithParamInterface<BrokenFolder> {};

// The same damaged copy is given to the validator and then to a normal start, and both must exit
// with 1 and name the same problem.
TEST_P(BrokenFolders, AreRefusedByTheValidatorAndByTheGame) {
  const BrokenFolder& c = GetParam();
  const fs::path data = CopyOfData();
  c.damage(data);
  const std::string err = Run(Validate(data), 1);
  EXPECT_NE(err.find(c.problem), std::string::npos) << err;
  EXPECT_NE(err.find("problem(s):"), std::string::npos) << "a summary line: " << err;
  ProgramOptions play = Validate(data);
  // The validator's options are reused with the mode switched off, so both runs share data folder
  // and profile. Headless with one frame keeps the run short should the folder be accepted.
  play.validateData = false;
  play.headless = true;
  play.frames = 1;
  EXPECT_NE(Run(play, 1).find(c.problem), std::string::npos) << "the game will not start";
}

INSTANTIATE_TEST_SUITE_P(
    Data, BrokenFolders,
    ::testing::Values(
        BrokenFolder{
            "MaterialCopiedOverALevel",
            [](const fs::path& d) {
              // copy_file reports an error when the target exists unless overwriting is asked for.
              // The result is valid JSON of the wrong asset type.
              fs::copy_file(d / "materials/bow.json", d / "levels/level_21.json",
                            fs::copy_options::overwrite_existing);
            },
            "levels/level_21.json: asset: is a Material where a LevelObjectV2 is expected"},
        BrokenFolder{"SectionReferenceToTheSoundBank",
                     [](const fs::path& d) {
                       std::ifstream in(d / "levels/level_01.json");
                       // The whole level is parsed into memory first, because the ofstream below
                       // truncates the same path as soon as it opens.
                       nlohmann::json level = nlohmann::json::parse(in);
                       level["sections"][0]["sectionVariant"] = "audio/sounds.json";
                       std::ofstream(d / "levels/level_01.json") << level.dump(2);
                     },
                     "audio/sounds.json: asset: is a SoundBank where a SectionVariant is expected"},
        BrokenFolder{"NumberBeyondADouble",
                     [](const fs::path& d) {
                       // 1e400 is correct JSON syntax but lies beyond the largest double, about
                       // 1.8e308, so the failure comes from the conversion.
                       std::ofstream(d / "materials/bow.json")
                           << R"({"asset": "Material", "name": "Bow", "shininess": 1e400})";
                     },
                     "materials/bow.json: malformed JSON: number overflow"},
        BrokenFolder{"TranslationTableDamaged",
                     [](const fs::path& d) {
                       // The JSON parses and the table has its language and code; only the type of
                       // the entry A, a number instead of a string, is wrong.
                       std::ofstream(d / "i18n/en.json")
                           << R"({"language": "English", "code": "en", "texts": {"A": 1}})";
                     },
                     "i18n/en.json: texts.A must be a text"},
        BrokenFolder{"NoSceneList", [](const fs::path& d) { fs::remove(d / "scenes/scenes.json"); },
                     "scenes/scenes.json: file not found"},
        BrokenFolder{"EmptyFolder",
                     [](const fs::path& d) {
                       // Removing the folder and creating it again leaves one that exists but is
                       // empty, so the first thing missed is the scene list, as in the case above.
                       fs::remove_all(d);
                       fs::create_directories(d);
                     },
                     "scenes/scenes.json: file not found"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the analytics log ----

TEST_F(BadInput, ReportSkipsMistypedLinesAndCountsThem) {
  // Four of the five lines hold a value of the wrong type, yet the report counts three as damaged:
  // a wrong type does not always cost the whole line.
  std::ofstream(dir / "analytics.jsonl") << R"({"event": "level_start", "level": "Level-2"}
{"event": 7}
{"event": "level_start", "level": 3}
{"event": "custom", "name": ["x"]}
{"event": "level_end", "level": "Level-2", "complete": "yes"}
)";
  const std::string report = AnalyticsReport(dir / "analytics.jsonl");
  EXPECT_NE(report.find("Level-2: 1 / 0 / 1"), std::string::npos) << report;
  EXPECT_NE(report.find("Skipped 3 damaged line(s)"), std::string::npos) << report;
  EXPECT_NE(report.find("line 4"), std::string::npos) << report;
}

}  // namespace
}  // namespace ql
