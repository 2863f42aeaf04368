// Bad options, bad data folders and bad outside files: each gets a clear message and a
// non-zero exit, and a refused run writes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <tuple>
#include <nlohmann/json.hpp>

#include "app/analytics_report.h"
#include "app/options.h"
#include "app/program.h"
#include "engine/prefs/preferences.h"

namespace ql {
namespace {
namespace fs = std::filesystem;

// Calls the program's own entry points with input they must turn down, then checks the exit code,
// the words on stderr and what is left on disk. Tests that touch files share a fixture with a
// fresh temporary folder per test, which holds the profile, the outputs and any damaged copy of
// the data. Refused options are expected to exit with 2, refused data folders with 1. In the
// table-driven tests a row carries a small function that changes options or files after the test
// body has set its starting point. Command-line parsing is tested apart through ParseArgs, which
// never starts a run.
struct BadInput : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/ql-badinput-XXXXXX";
    dir = mkdtemp(pattern);
  }
  // Runs after failed assertions too, so links, pipes and data copies made under dir do not
  // outlive their test.
  void TearDown() override { fs::remove_all(dir); }
  // Gives a test its own full copy of the shipped data, so damaging it cannot disturb the source
  // tree or another test. Call it once per test, as the copy goes to a fixed name.
  fs::path CopyOfData() {
    fs::copy(QL_SOURCE_DATA_DIR, dir / "data", fs::copy_options::recursive);
    return dir / "data";
  }
  // Runs the program and returns what it printed on stderr.
  std::string Run(const ProgramOptions& options, int expectedExit) {
    // Only one capture per stream can be open in googletest, so both are closed below before
    // returning. Stdout is fetched only to end its capture; its text is dropped.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int exit = RunProgram(options);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // A wrong exit code is reported together with the stderr text, but does not stop the test, so
    // the caller can still check the message.
    EXPECT_EQ(exit, expectedExit) << err;
    return err;
  }
  // Options for a check of one data folder. The profile path lies in the temporary folder, so no
  // real profile is involved. BrokenFolders also starts from these options and turns validateData
  // off to play the same folder.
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
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores,
  // and must be unique within its table.
  const char* name;
  // Spoils one thing in otherwise complete options. It may also create files under dir, which is
  // the test's temporary folder.
  std::function<void(ProgramOptions&, const fs::path& dir)> set;
  // A piece of the expected stderr text, looked up with find, so words before and after it are
  // free to change.
  const char* message;
};

// Googletest finds this overload by the argument's type and uses it when it prints a parameter.
// Without it a struct holding a std::function would be shown as raw bytes.
void PrintTo(const RefusedRun& c, std::ostream* out) {
  *out << c.name;
}

// BadInput is already a googletest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RefusedRuns : public BadInput, public ::testing::WithParamInterface<RefusedRun> {};

// The profile is given level 3 and the options ask for level 5 and a trace. If the run got far
// enough to store its level or open its trace before refusing, the 3 would change or the trace
// file would appear.
TEST_P(RefusedRuns, ExitWithAMessageBeforeWritingAnything) {
  const RefusedRun& c = GetParam();
  const fs::path profile = dir / "profile";
  fs::create_directories(profile);
  {
    // The inner scope ends this store before the run starts, so the program and the later check
    // both work from what was saved on disk.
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
  // Comes after all the defaults, so the row has the last word on every option.
  c.set(options, dir);
  const std::string err = Run(options, 2);
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
  // A new store reads the profile again from disk; reusing an earlier object would only show what
  // that object remembers.
  EXPECT_EQ(PreferencesStore(profile).GetInt("KEY_CURRENT_LEVEL_NULBER"), 3)
      << "the stored level is untouched";
  EXPECT_FALSE(fs::exists(dir / "trace.jsonl")) << "no trace is started";
}

INSTANTIATE_TEST_SUITE_P(
    Options, RefusedRuns,
    ::testing::Values(RefusedRun{"BadTapsFile",
                                 [](ProgramOptions& o, const fs::path& d) {
                                   // Two numbers where at least three are needed, on the first
                                   // line, hence the ":1:" in the message. The temporary stream
                                   // closes at the end of the statement, so the text is on disk
                                   // before the run.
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
                                   // Opening a pipe for reading waits until someone opens it for
                                   // writing. Nobody does here, so a program that opened the path
                                   // before looking at its type would hang instead of failing.
                                   o.tapsPath = (d / "pipe.txt").string();
                                 },
                                 "it is a named pipe, not a regular file"},
                      RefusedRun{"ScreenshotTimeNotANumber",
                                 [](ProgramOptions& o, const fs::path& d) {
                                   // The part after the "@" is not a number, so the whole argument
                                   // is refused and not taken as a file name with an odd ending.
                                   o.screenshots = {(d / "a.png").string() + "@abc"};
                                 },
                                 "expected FILE[@seconds]"},
                      RefusedRun{"ScreenshotTimeNotFinite",
                                 [](ProgramOptions& o, const fs::path& d) {
                                   // Common number parsers accept "nan", so this row needs a check
                                   // for finite values on top of a check that the text is a
                                   // number.
                                   o.screenshots = {(d / "a.png").string() + "@nan"};
                                 },
                                 "expected FILE[@seconds]"},
                      RefusedRun{"ScreenshotFolderMissing",
                                 [](ProgramOptions& o, const fs::path& d) {
                                   // The folder "no" is never created. The time is valid, so only
                                   // the folder can be the reason for the refusal.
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

// ---- output paths: a regular file or a new name, never anything else ----

struct OutputKind {
  // First half of the test name: "SymbolicLink" with the option "Trace" gives
  // "SymbolicLinkAsTrace".
  const char* name;
  // Makes what stands at the output path; returns the path.
  std::function<fs::path(const fs::path& dir, const fs::path& profile)> make;
  // Must hold for every output option, as each kind is combined with each of them: 5 kinds and 3
  // options make 15 tests.
  const char* message;
};
// One way to hand the program an output path. Keeping it apart from OutputKind makes all outputs
// obey the same rules without writing out each pair.
struct OutputOption {
  const char* name;
  std::function<void(ProgramOptions&, const std::string& path)> set;
};

void PrintTo(const OutputKind& c, std::ostream* out) {
  *out << c.name;
}
void PrintTo(const OutputOption& c, std::ostream* out) {
  *out << c.name;
}

class OutputPaths : public BadInput,
                    public ::testing::WithParamInterface<std::tuple<OutputKind, OutputOption>> {};

// Besides the message, checks that the refusal had no effect: the object at the path keeps its
// type, the file behind the link keeps its text and the profile keeps its level.
TEST_P(OutputPaths, AreRefusedUnlessARegularFileOrANewName) {
  const auto& [kind, option] = GetParam();
  const fs::path profile = dir / "profile";
  fs::create_directories(profile);
  {
    PreferencesStore prefs(profile);
    prefs.SetInt("KEY_CURRENT_LEVEL_NULBER", 3);
    ASSERT_TRUE(prefs.Save());
  }
  // The symbolic link row points at this file. Writing through the link would replace the text,
  // which the check at the end would notice.
  std::ofstream(dir / "kept.txt") << "kept";
  const fs::path target = kind.make(dir, profile);
  // symlink_status looks at the link itself. Plain status would follow it and report a regular
  // file, so a link replaced by a real file would go unnoticed.
  const fs::file_type before = fs::symlink_status(target).type();
  ProgramOptions options;
  options.headless = true;
  options.seconds = 1.0;
  options.level = 5;
  options.dataDir = QL_SOURCE_DATA_DIR;
  options.profileDir = profile.string();
  // Only the output under test is set. A level of 5 is already chosen, so the level map is a
  // single file here, and an existing folder at its path is wrong.
  option.set(options, target.string());
  const std::string err = Run(options, 2);
  EXPECT_NE(err.find(kind.message), std::string::npos) << err;
  EXPECT_EQ(fs::symlink_status(target).type(), before) << "what stood there still stands";
  std::ifstream kept(dir / "kept.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  EXPECT_EQ(PreferencesStore(profile).GetInt("KEY_CURRENT_LEVEL_NULBER"), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputPaths,
    ::testing::Combine(
        ::testing::Values(
            OutputKind{"SymbolicLink",
                       [](const fs::path& d, const fs::path&) {
                         // The link leads to an existing regular file, so a check that follows
                         // links would find nothing to object to.
                         fs::create_symlink(d / "kept.txt", d / "out");
                         return d / "out";
                       },
                       "is a symbolic link"},
            OutputKind{"NamedPipe",
                       [](const fs::path& d, const fs::path&) {
                         ::mkfifo((d / "out").c_str(), 0600);
                         return d / "out";
                       },
                       "is a named pipe"},
            OutputKind{"Device", [](const fs::path&, const fs::path&) { return fs::path("/dev/null"); },
                       "is a device"},
            OutputKind{"Folder",
                       [](const fs::path& d, const fs::path&) {
                         // An empty folder is enough: the type alone must lead to the refusal,
                         // whatever the folder holds.
                         fs::create_directories(d / "out");
                         return d / "out";
                       },
                       "is a folder"},
            OutputKind{"FileOfTheProfile",
                       [](const fs::path&, const fs::path& p) { return p / "prefs.json"; },
                       "is in the profile folder"}),
        ::testing::Values(
            OutputOption{"Trace", [](ProgramOptions& o, const std::string& p) { o.tracePath = p; }},
            OutputOption{"Screenshot",
                         [](ProgramOptions& o, const std::string& p) { o.screenshots = {p + "@1"}; }},
            OutputOption{"LevelMap",
                         [](ProgramOptions& o, const std::string& p) { o.levelMap = p; }})),
    [](const auto& info) {
      // Googletest allows no spaces or punctuation in these names, so the two parts are joined
      // with a plain word.
      return std::string(std::get<0>(info.param).name) + "As" + std::get<1>(info.param).name;
    });

// A folder of level maps must be a folder (or a new one), and never the profile itself.
TEST_F(BadInput, LevelMapFolderIsAFolderButNotTheProfile) {
  const fs::path profile = dir / "profile";
  // Left empty on purpose: no preferences are stored, so the final check can simply ask whether
  // anything at all appeared in it.
  fs::create_directories(profile);
  std::ofstream(dir / "file.png") << "x";
  ::mkfifo((dir / "pipe").c_str(), 0600);
  // The last path has a missing parent. A new folder may be named as the output, but the folder it
  // goes into must exist.
  for (const auto& [path, message] :
       std::vector<std::pair<fs::path, std::string>>{{dir / "file.png", "exists and is not a folder"},
                                                     {dir / "pipe", "exists and is not a folder"},
                                                     {profile, "is the profile folder"},
                                                     {dir / "no" / "maps", "does not exist"}}) {
    ProgramOptions options;
    options.dataDir = QL_SOURCE_DATA_DIR;
    options.profileDir = profile.string();
    options.levelMap = path.string();
    // A range of levels makes levelMap name a folder that receives several pictures, where a
    // single level makes it name one file.
    options.levels = std::pair{1, 2};
    EXPECT_NE(Run(options, 2).find(message), std::string::npos) << path;
  }
  EXPECT_TRUE(fs::is_empty(profile)) << "nothing was written into the profile";
}

// Runs that only look at levels leave the profile exactly as it was, even with --level.
struct InspectRun {
  const char* name;
  // Chooses the tool to run. Unlike the rows of refused options there is no message, as only the
  // effect on the profile matters.
  std::function<void(ProgramOptions&, const fs::path& dir)> set;
};

void PrintTo(const InspectRun& c, std::ostream* out) {
  *out << c.name;
}

class InspectOnlyRuns : public BadInput, public ::testing::WithParamInterface<InspectRun> {};

// Compares the whole profile before and after the run, names and contents, so an added, removed or
// rewritten file fails the test. The exit code is ignored because one row is meant to fail
// halfway.
TEST_P(InspectOnlyRuns, NeverWriteTheProfile) {
  const fs::path profile = dir / "profile";
  fs::create_directories(profile);
  {
    PreferencesStore prefs(profile);
    prefs.SetInt("KEY_CURRENT_LEVEL_NULBER", 3);
    ASSERT_TRUE(prefs.Save());
  }
  auto listing = [&] {
    // A map sorts by file name, so two listings compare equal whatever order the directory is read
    // in.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(profile)) {
      std::ifstream in(entry.path());
      files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  };
  // Taken after the preferences are saved, so the stored level is part of what must stay the same.
  const auto before = listing();
  ProgramOptions options;
  options.dataDir = QL_SOURCE_DATA_DIR;
  options.profileDir = profile.string();
  // Differs from the stored 3, so a tool that saved the requested level would change the listing.
  options.level = 7;
  options.msaa = 2;
  GetParam().set(options, dir);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  RunProgram(options);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(listing(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, InspectOnlyRuns,
    ::testing::Values(
        InspectRun{"DumpLevel", [](ProgramOptions& o, const fs::path&) { o.dumpLevel = true; }},
        InspectRun{"CheckLevels", [](ProgramOptions& o, const fs::path&) { o.checkLevels = true; }},
        InspectRun{"LevelMap",
                   [](ProgramOptions& o, const fs::path& d) {
                     o.levelMap = (d / "map.png").string();
                   }},
        InspectRun{"FailingLevelMap",
                   [](ProgramOptions& o, const fs::path& d) {
                     // A pipe stands where the picture of level 8 would go, so a range of 7 to 8
                     // meets an obstacle at its second level. The profile must stay unchanged on
                     // this failing path too.
                     fs::create_directories(d / "maps");
                     ::mkfifo((d / "maps" / "level_008.png").c_str(), 0600);
                     // The test body has already asked for level 7; clearing it leaves the range
                     // below as the only choice of levels.
                     o.level.reset();
                     o.levelMap = (d / "maps").string();
                     o.levels = std::pair{7, 8};
                   }},
        InspectRun{"ValidateData", [](ProgramOptions& o, const fs::path&) { o.validateData = true; }},
        InspectRun{"Report", [](ProgramOptions& o, const fs::path&) { o.report = true; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Parses "quiverline ARGS..." as the program does; what it printed goes to `err`.
std::optional<int> ParseArgs(const std::vector<std::string>& args, ProgramOptions& options,
                             std::string* err = nullptr) {
  // Owns the text that argv points into. All words are added before any pointer is taken, since a
  // growing vector moves its strings and would leave earlier pointers dangling.
  std::vector<std::string> words = {"quiverline"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // An empty result means the options were accepted and the program may go on; a value is the exit
  // code to stop with.
  const std::optional<int> exit = ParseOptions(static_cast<int>(argv.size()), argv.data(), options);
  testing::internal::GetCapturedStdout();
  const std::string printed = testing::internal::GetCapturedStderr();
  // Stderr is captured even when the caller does not want it, which keeps expected complaints out
  // of the test output.
  if (err) *err = printed;
  return exit;
}

struct BadOption {
  const char* name;
  // The arguments without the program name, which ParseArgs puts in front. Rows add options such
  // as --headless or --autoplay next to the one under test.
  std::vector<std::string> args;
};

void PrintTo(const BadOption& c, std::ostream* out) {
  *out << c.name;
}

// Needs no temporary folder, since nothing beyond parsing takes place.
class BadOptions : public ::testing::TestWithParam<BadOption> {};

TEST_P(BadOptions, AreRefusedByTheCommandLine) {
  ProgramOptions options;
  const std::optional<int> exit = ParseArgs(GetParam().args, options);
  // Has to stop the test on failure, because the next line reads the value and an empty optional
  // has none.
  ASSERT_TRUE(exit.has_value()) << "the option was accepted";
  EXPECT_NE(*exit, 0);
}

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
        BadOption{"MsaaNotANumber", {"--msaa", "four"}},
        BadOption{"LevelHexadecimal", {"--level", "0x10"}},
        BadOption{"LevelWithSign", {"--level", "+5"}}, BadOption{"LevelSpaced", {"--level", " 5"}},
        BadOption{"SeedNegative", {"--seed", "-1"}},
        BadOption{"SeedPastTheLimit", {"--seed", "18446744073709551615"}},
        BadOption{"FramesThatNeverEnd", {"--headless", "--frames", "9223372036854775807"}},
        BadOption{"FramesZero", {"--headless", "--frames", "0"}},
        BadOption{"SecondsHexadecimal", {"--headless", "--seconds", "0x10"}},
        BadOption{"SecondsForADay", {"--headless", "--seconds", "1e6"}},
        BadOption{"SkillPastOne", {"--autoplay", "--autoplay-skill", "1.5"}},
        BadOption{"MsaaHexadecimal", {"--msaa", "0x4"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers are decimal, whatever CLI11 would make of them, and ranges a run can reach.
struct ParsedNumber {
  const char* name;
  std::vector<std::string> args;
  // A predicate and not an expected value, because the rows look at fields of different types:
  // whole numbers, a double and a float.
  std::function<bool(const ProgramOptions&)> holds;
};

void PrintTo(const ParsedNumber& c, std::ostream* out) {
  *out << c.name;
}

class ParsedNumbers : public ::testing::TestWithParam<ParsedNumber> {};

// Leading zeros tell decimal from octal: "010" must give 10 and not 8, and "08" must be accepted
// although 8 is no octal digit.
TEST_P(ParsedNumbers, ReadAsDecimal) {
  ProgramOptions options;
  ASSERT_FALSE(ParseArgs(GetParam().args, options).has_value());
  EXPECT_TRUE(GetParam().holds(options));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ParsedNumbers,
    ::testing::Values(
        ParsedNumber{"LevelWithLeadingZero", {"--level", "010"},
                     [](const ProgramOptions& o) { return o.level == 10; }},
        ParsedNumber{"LevelOfZeros", {"--level", "0001"},
                     [](const ProgramOptions& o) { return o.level == 1; }},
        ParsedNumber{"SeedWithLeadingZeros", {"--seed", "007"},
                     [](const ProgramOptions& o) { return o.seed == 7u; }},
        ParsedNumber{"LargestSeed", {"--seed", "999999999999999999"},
                     [](const ProgramOptions& o) { return o.seed == 999999999999999999u; }},
        ParsedNumber{"FramesWithLeadingZero", {"--headless", "--frames", "08"},
                     [](const ProgramOptions& o) { return o.frames == 8; }},
        ParsedNumber{"SecondsDecimal", {"--headless", "--seconds", "2.5"},
                     [](const ProgramOptions& o) { return o.seconds == 2.5; }},
        ParsedNumber{"SkillWithExponent", {"--autoplay", "--autoplay-skill", "5e-1"},
                     [](const ProgramOptions& o) { return o.autoplaySkill == 0.5f; }}),
    [](const auto& info) { return std::string(info.param.name); });

// What a refused number says: the option's range, and never more than a short quote of it.
TEST(NumberOptions, RangeMessagesNameTheRangeAndQuoteLittle) {
  ProgramOptions options;
  std::string err;
  // 309 nines come to about 1e309, above the largest double of about 1.8e308, so the text is made
  // of digits only and still has no finite value.
  ASSERT_TRUE(ParseArgs({"--speed", std::string(309, '9')}, options, &err).has_value());
  EXPECT_NE(err.find("expected a number from 0 to 10000"), std::string::npos) << err;
  // A run of 40 nines in the message would mean that the long argument had been echoed nearly in
  // full.
  EXPECT_EQ(err.find(std::string(40, '9')), std::string::npos) << err;
}

// ---- data folders the validator must refuse ----

TEST_F(BadInput, ValidateDataPrintsOneSummaryLine) {
  // Only stdout is captured, so anything the validator says on stderr stays visible in the test
  // log.
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunProgram(Validate(QL_SOURCE_DATA_DIR)), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" file(s) checked, 0 problem(s)."), std::string::npos) << out;
  // Counting line ends proves that the summary stands alone, which the search above could not
  // show.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

using Json = nlohmann::json;

// Rewrites a JSON file through a callback. The rest of the content is kept, so the edit is the
// only fault in the file; the layout may change, as objects are written with sorted keys.
void EditJson(const fs::path& file, const std::function<void(Json&)>& edit) {
  // The temporary input stream is closed at the end of this statement, before the same file is
  // opened for writing and emptied.
  Json json = Json::parse(std::ifstream(file));
  edit(json);
  std::ofstream(file) << json.dump(1);
}

// Takes every component of a type out of an object tree (a template's or a node's).
void RemoveComponents(Json& node, const std::string& type) {
  // Also ends the recursion for a reference: if "template" holds a path and not an object, the
  // call made for it stops here and changes nothing.
  if (!node.is_object()) return;
  // A node with a "template" member is handled only through that member; its own components and
  // children are not looked at.
  if (node.contains("template")) return RemoveComponents(node["template"], type);
  if (auto it = node.find("components"); it != node.end() && it->is_array()) {
    // Builds a new array instead of erasing while looping. Taking "Puppet" out of A, Puppet, B
    // leaves A, B in the same order. A component without a type counts as "" and is kept.
    Json kept = Json::array();
    for (Json& c : *it)
      if (c.value("type", "") != type) kept.push_back(c);
    *it = kept;
  }
  if (auto it = node.find("children"); it != node.end() && it->is_array())
    for (Json& child : *it) RemoveComponents(child, type);
}

struct BrokenFolder {
  const char* name;
  // Damages the test's private copy, so it may delete or overwrite freely.
  std::function<void(const fs::path& data)> damage;
  const char* problem;
};

void PrintTo(const BrokenFolder& c, std::ostream* out) {
  *out << c.name;
}

class BrokenFolders : public BadInput, public ::testing::WithParamInterface<BrokenFolder> {};

// The same damage must be found twice with the same words: by the validator, and by a normal
// start. This keeps the two from drifting apart, so that a folder the validator refuses is not one
// the game would play.
TEST_P(BrokenFolders, AreRefusedByTheValidatorAndByTheGame) {
  const BrokenFolder& c = GetParam();
  const fs::path data = CopyOfData();
  c.damage(data);
  const std::string err = Run(Validate(data), 1);
  EXPECT_NE(err.find(c.problem), std::string::npos) << err;
  EXPECT_NE(err.find("problem(s):"), std::string::npos) << "a summary line: " << err;
  ProgramOptions play = Validate(data);
  play.validateData = false;
  play.headless = true;
  // Limits the run to one frame, so a folder that is wrongly accepted ends in a failed exit code
  // check and not in an endless game.
  play.frames = 1;
  EXPECT_NE(Run(play, 1).find(c.problem), std::string::npos) << "the game will not start";
}

INSTANTIATE_TEST_SUITE_P(
    Data, BrokenFolders,
    ::testing::Values(
        BrokenFolder{
            "MaterialCopiedOverALevel",
            [](const fs::path& d) {
              // The copied file is sound in itself but of the wrong kind. The overwrite option is
              // needed because copy_file reports an error when the target exists.
              fs::copy_file(d / "materials/bow.json", d / "levels/level_21.json",
                            fs::copy_options::overwrite_existing);
            },
            "levels/level_21.json: asset: is a Material where a LevelObjectV2 is expected"},
        BrokenFolder{"SectionReferenceToTheSoundBank",
                     [](const fs::path& d) {
                       std::ifstream in(d / "levels/level_01.json");
                       // The whole level is in memory after this line, so emptying the file a few
                       // lines below loses nothing.
                       nlohmann::json level = nlohmann::json::parse(in);
                       // The path leads to an existing asset of another kind, and the problem is
                       // reported under the file referred to, not under the level.
                       level["sections"][0]["sectionVariant"] = "audio/sounds.json";
                       std::ofstream(d / "levels/level_01.json") << level.dump(2);
                     },
                     "audio/sounds.json: asset: is a SoundBank where a SectionVariant is expected"},
        BrokenFolder{"NumberBeyondADouble",
                     [](const fs::path& d) {
                       // The syntax is valid, but 1e400 is above the largest double, so the JSON
                       // library itself rejects it as an overflow.
                       std::ofstream(d / "materials/bow.json")
                           << R"({"asset": "Material", "name": "Bow", "shininess": 1e400})";
                     },
                     "materials/bow.json: malformed JSON: number overflow"},
        BrokenFolder{"TranslationTableDamaged",
                     [](const fs::path& d) {
                       std::ofstream(d / "i18n/en.json")
                           << R"({"language": "English", "code": "en", "texts": {"A": 1}})";
                     },
                     "i18n/en.json: texts.A must be a text"},
        // Data that reads well but could not be played.
        BrokenFolder{"LevelWithoutSections",
                     [](const fs::path& d) { EditJson(d / "levels/level_01.json", [](Json& j) {
                                               // An empty list, not a missing one: the member has
                                               // the right type, and only the rule about playable
                                               // levels is broken.
                                               j["sections"] = Json::array();
                                             }); },
                     "levels/level_01.json: sections: a level needs at least one section"},
        BrokenFolder{"EmptyGeneratorPool",
                     [](const fs::path& d) {
                       // The pool for generated levels falls under the same rule as a single level
                       // and gives the same message.
                       EditJson(d / "levels/generable_sections.json",
                                [](Json& j) { j["sections"] = Json::array(); });
                     },
                     "levels/generable_sections.json: sections: a level needs at least one section"},
        BrokenFolder{"SectionOffsetFarOff",
                     [](const fs::path& d) {
                       EditJson(d / "levels/level_01.json", [](Json& j) {
                         // Only the first axis is out of range, so the message must name offset[0]
                         // of the second section, counted from zero.
                         j["sections"][1]["offset"] = Json::array({-1000, 0, 0});
                       });
                     },
                     "levels/level_01.json: sections[1].offset[0]: the value -1000 is outside the allowed "
                     "range -500..500"},
        BrokenFolder{"BotWithoutRagdoll",
                     [](const fs::path& d) {
                       EditJson(d / "templates/bots/bot_default_a.json",
                                [](Json& j) { RemoveComponents(j, "Puppet"); });
                     },
                     "the bot has no ragdoll (Puppet)"},
        BrokenFolder{"HeroAsScenery",
                     [](const fs::path& d) {
                       EditJson(d / "sections/bend_left_solo.json", [](Json& j) {
                         j["elements"][0]["template"] = "templates/hero.json";
                       });
                     },
                     "sections/bend_left_solo.json: elements[0].template: scenery may not hold a "
                     "hero or a bot"},
        BrokenFolder{"ArrowWithoutRigidBody",
                     [](const fs::path& d) {
                       EditJson(d / "templates/arrows/arrow_default.json",
                                [](Json& j) { RemoveComponents(j, "RigidBody"); });
                     },
                     "the arrow template has no RigidBody to fly with"},
        BrokenFolder{"HundredsOfBotsInOneSection",
                     [](const fs::path& d) {
                       EditJson(d / "sections/bend_left_solo.json", [](Json& j) {
                         // A copy, not a reference: push_back may move the array's elements, and a
                         // reference into it would then dangle.
                         const Json bot = j["bots"][0];
                         // Adds 791 bots, from i = 1 to 791, which together with the one already
                         // there make the 792 in the message.
                         for (int i = 1; i < 792; ++i) j["bots"].push_back(bot);
                       });
                     },
                     "sections/bend_left_solo.json: bots: 792 bots in one section, more than the "
                     "40"},
        BrokenFolder{"MissingPicture", [](const fs::path& d) { fs::remove(d / "ui/rounded.png"); },
                     "ui/rounded.json: image: the picture \"ui/rounded.png\" cannot be drawn: "
                     "the file does not exist"},
        BrokenFolder{"TruncatedPicture",
                     [](const fs::path& d) {
                       // Half the file keeps the PNG signature, so it is still recognised as a
                       // picture and must be refused for ending early, unlike the plain text in
                       // the next row.
                       fs::resize_file(d / "ui/rounded.png", fs::file_size(d / "ui/rounded.png") / 2);
                     },
                     "cannot be drawn: it is damaged (it stops before its end)"},
        BrokenFolder{"TextAsPicture",
                     [](const fs::path& d) { std::ofstream(d / "ui/rounded.png") << "not a picture"; },
                     "cannot be drawn: it is not a PNG file"},
        BrokenFolder{"PictureOutsideTheData",
                     [](const fs::path& d) {
                       // Refused for the form of the path, so the message speaks of absolute paths
                       // and not of a file that is no picture.
                       EditJson(d / "ui/rounded.json", [](Json& j) { j["image"] = "/etc/passwd"; });
                     },
                     "ui/rounded.json: image: absolute paths are not allowed"},
        BrokenFolder{"NoSceneList", [](const fs::path& d) { fs::remove(d / "scenes/scenes.json"); },
                     "scenes/scenes.json: file not found"},
        BrokenFolder{"EmptyFolder",
                     [](const fs::path& d) {
                       // remove_all deletes the folder itself as well, so it is made again. The
                       // case is an empty folder, not a missing one, and the scene list is what is
                       // reported missing.
                       fs::remove_all(d);
                       fs::create_directories(d);
                     },
                     "scenes/scenes.json: file not found"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the analytics log ----

TEST_F(BadInput, ReportSkipsMistypedLinesAndCountsThem) {
  std::ofstream(dir / "analytics.jsonl") << R"({"event": "level_start", "level": "Level-2"}
{"event": 7}
{"event": "level_start", "level": 3}
{"event": "custom", "name": ["x"]}
{"event": "level_end", "level": "Level-2", "complete": "yes"}
)";
  const std::string report = AnalyticsReport(dir / "analytics.jsonl");
  EXPECT_NE(report.find("Level-2: 1 / 0 / 1"), std::string::npos) << report;
  EXPECT_NE(report.find("Skipped 3 damaged line(s)"), std::string::npos) << report;
  // Lines are counted from 1, so this is the "custom" event whose name is a list.
  EXPECT_NE(report.find("line 4"), std::string::npos) << report;
}

}  // namespace
}  // namespace ql
