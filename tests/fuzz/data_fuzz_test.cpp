// Seeded damage to the data folder and to the preferences file, run through the program
// itself. Expectation: no crash, no hang; a rejected data folder names the damaged file in
// its problems; an accepted one plays without an error (the game refuses nothing the
// validator let through); a damaged preferences file starts the game with a warning and
// loses nothing that could be read.
//
// The normal test run covers a few hundred cases in shards; scripts/fuzz N runs N cases
// (QL_FUZZ_CASES) from a chosen seed (QL_FUZZ_SEED) for long runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/options.h"
#include "app/program.h"
#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "tests/fuzz/data_mutator.h"

namespace ql::fuzz {
namespace {
namespace fs = std::filesystem;

constexpr int kShards = 24;
constexpr int kDefaultCases = 240;

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  return std::strtoull(text, nullptr, 10);
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct Outcome {
  int exit = 0;
  std::string out, err;
};

// The head of a long output, for failure messages.
std::string Head(const std::string& text) {
  return text.size() > 4000 ? text.substr(0, 4000) + "..." : text;
}

Outcome RunQuiverline(const ProgramOptions& options) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Outcome o;
  o.exit = RunProgram(options);
  o.out = testing::internal::GetCapturedStdout();
  o.err = testing::internal::GetCapturedStderr();
  return o;
}

struct Scratch : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    char pattern[] = "/tmp/ql-fuzz-XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// ---- data ----

// The level that plays a damaged file: its own number for a level, a level that uses a
// section, else one picked by the seed.
int LevelFor(const fs::path& data, const std::string& file, std::uint64_t seed) {
  constexpr std::string_view kPrefix = "levels/level_", kSuffix = ".json";
  if (file.starts_with(kPrefix) && file.ends_with(kSuffix)) {
    const std::string digits =
        file.substr(kPrefix.size(), file.size() - kPrefix.size() - kSuffix.size());
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos)
      return std::stoi(digits);
  }
  if (file.starts_with("sections/")) {
    for (int n = 1; n <= 60; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "levels/level_%02d.json", n);
      if (!fs::exists(data / name)) break;
      if (ReadText(data / name).find("\"" + file + "\"") != std::string::npos) return n;
    }
  }
  return 1 + static_cast<int>(seed % 30);
}

class DataFuzz : public Scratch, public ::testing::WithParamInterface<int> {};

TEST_P(DataFuzz, DamagedDataIsRefusedByNameOrPlays) {
  const std::uint64_t cases = EnvNumber("QL_FUZZ_CASES", kDefaultCases);
  const std::uint64_t baseSeed = EnvNumber("QL_FUZZ_SEED", 1);
  const fs::path data = dir / "data";
  fs::copy(QL_SOURCE_DATA_DIR, data, fs::copy_options::recursive);
  const std::vector<std::string> files = DataFiles(data);
  ASSERT_FALSE(files.empty());
  int rejected = 0, played = 0, warnings = 0;
  for (std::uint64_t i = static_cast<std::uint64_t>(GetParam()); i < cases; i += kShards) {
    const std::uint64_t seed = baseSeed + i;
    const Mutation m = Mutate(data, files, seed);
    const std::string what =
        m.Describe() + " (QL_FUZZ_SEED=" + std::to_string(seed) + " QL_FUZZ_CASES=1 reproduces it)";
    WriteText(data / m.file, m.damaged);

    ProgramOptions validate;
    validate.validateData = true;
    validate.dataDir = data.string();
    validate.profileDir = (dir / "profile").string();
    const Outcome check = RunQuiverline(validate);
    if (check.exit != 0) {
      ++rejected;
      EXPECT_EQ(check.exit, 1) << what << "\n" << Head(check.err);
      // One summary line, then one line per problem, each naming a file of the folder.
      std::istringstream lines(check.err);
      std::string line;
      std::getline(lines, line);
      EXPECT_NE(line.find("problem(s):"), std::string::npos) << what << "\n" << Head(check.err);
      bool namesTheFile = false;
      while (std::getline(lines, line)) {
        const std::size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << what << "\n" << Head(line);
        const std::string file = line.substr(2, colon - 2);
        EXPECT_TRUE(file.ends_with(".json") || file == data.string()) << what << "\n" << Head(line);
        namesTheFile |= line.find(m.file) != std::string::npos;
      }
      EXPECT_TRUE(namesTheFile) << what << "\n" << Head(check.err);
    } else {
      ++played;
      ProgramOptions play;
      play.headless = true;
      play.frames = 150;
      play.level = LevelFor(data, m.file, seed);
      play.cohort = seed % 2 ? "InfiniteLevelsV2" : "";
      play.dataDir = data.string();
      play.profileDir = (dir / ("profile-" + std::to_string(seed))).string();
      LogCapture log;
      const Outcome run = RunQuiverline(play);
      EXPECT_EQ(run.exit, 0) << what << "\n" << Head(run.err);
      // The validator runs the game's own loader, so every value the game would refuse
      // (a collider of size 0, a mass below 0) is refused there first: an error in the
      // game after the validator accepted the folder is a disagreement between the two.
      std::string refusals;
      for (const LogRecord& record : log.Records()) {
        if (record.level == LogLevel::Error) refusals += "\n  " + Head(record.message);
      }
      EXPECT_EQ(log.Count(LogLevel::Error), 0)
          << what << ": accepted by --validate-data, refused in the game:" << refusals;
      warnings += log.Count(LogLevel::Warning);
    }
    WriteText(data / m.file, m.original);
  }
  RecordProperty("rejected", rejected);
  RecordProperty("played", played);
  RecordProperty("warnings", warnings);
}

INSTANTIATE_TEST_SUITE_P(Shards, DataFuzz, ::testing::Range(0, kShards),
                         [](const auto& info) { return "Shard" + std::to_string(info.param); });

// ---- preferences ----

enum class PrefsDamage {
  Truncated,
  Garbage,
  WrongTypes,
  LevelOutOfRange,
  Huge,
  NamedPipe,
  LinkToDevZero,
  Folder
};
constexpr int kPrefsDamages = 8;

const char* PrefsDamageName(PrefsDamage d) {
  static const char* kNames[] = {"truncated",          "garbage", "wrong types",
                                 "level out of range", "huge",    "named pipe",
                                 "link to /dev/zero",  "folder"};
  return kNames[static_cast<int>(d)];
}

class PrefsFuzz : public Scratch, public ::testing::WithParamInterface<int> {};

TEST_P(PrefsFuzz, DamagedPreferencesStartTheGameWithAWarningAndKeepWhatReads) {
  const std::uint64_t seed = EnvNumber("QL_FUZZ_SEED", 1) + static_cast<std::uint64_t>(GetParam());
  const auto damage = static_cast<PrefsDamage>(GetParam() % kPrefsDamages);
  const fs::path profile = dir / "profile";
  fs::create_directories(profile);
  const fs::path file = profile / PreferencesStore::kFileName;
  {
    PreferencesStore prefs(profile);
    prefs.SetInt("KEY_CURRENT_LEVEL_NULBER", 12);
    prefs.SetInt("KEY_CAN_PLAY_SOUND", 0);
    prefs.SetInt("KEY_PALETTE_INDEX", 2);
    prefs.SetString("PREF_DEBUG_CAMERA_POS", "(0, 9.18, -20.4)");
    ASSERT_TRUE(prefs.Save());
  }
  const std::string good = ReadText(file);
  nlohmann::json doc = nlohmann::json::parse(good);
  // Which keys must survive the damage.
  std::vector<std::string> readable = {"KEY_CURRENT_LEVEL_NULBER", "KEY_CAN_PLAY_SOUND",
                                       "KEY_PALETTE_INDEX", "PREF_DEBUG_CAMERA_POS"};
  const int cut = static_cast<int>(seed % static_cast<std::uint64_t>(good.size() - 1));
  switch (damage) {
    case PrefsDamage::Truncated:
      WriteText(file, good.substr(0, static_cast<std::size_t>(cut)));
      readable.clear();
      break;
    case PrefsDamage::Garbage: {
      std::string bytes;
      for (int i = 0; i < 64; ++i) bytes.push_back(static_cast<char>((seed * 131 + i * 7) & 0xff));
      WriteText(file, bytes);
      readable.clear();
      break;
    }
    case PrefsDamage::WrongTypes:
      doc["values"]["KEY_PALETTE_INDEX"] = {{"int", "two"}};
      WriteText(file, doc.dump());
      std::erase(readable, "KEY_PALETTE_INDEX");
      break;
    case PrefsDamage::LevelOutOfRange:
      doc["values"]["KEY_CURRENT_LEVEL_NULBER"] = {{"int", seed % 2 ? -5 : 2147483647}};
      WriteText(file, doc.dump());
      std::erase(readable, "KEY_CURRENT_LEVEL_NULBER");
      break;
    case PrefsDamage::Huge:
      WriteText(file, std::string(PreferencesStore::kFileLimit + 1 + seed % 1000, ' '));
      readable.clear();
      break;
    case PrefsDamage::NamedPipe:
      fs::remove(file);
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
      readable.clear();
      break;
    case PrefsDamage::LinkToDevZero:
      fs::remove(file);
      fs::create_symlink("/dev/zero", file);
      readable.clear();
      break;
    case PrefsDamage::Folder:
      fs::remove(file);
      fs::create_directories(file);
      readable.clear();
      break;
  }
  const fs::file_type damagedType = fs::symlink_status(file).type();
  const std::string damagedText = damagedType == fs::file_type::regular ? ReadText(file) : "";

  ProgramOptions play;
  play.headless = true;
  play.frames = 60;  // the game scene, which reads the level, loads after 0.5 s
  play.dataDir = QL_SOURCE_DATA_DIR;
  play.profileDir = profile.string();
  LogCapture log;
  const Outcome run = RunQuiverline(play);
  const std::string what = PrefsDamageName(damage);
  EXPECT_EQ(run.exit, 0) << what << "\n" << Head(run.err);
  EXPECT_EQ(log.Count(LogLevel::Warning, file.string()), 1)
      << what << ": one warning names the file";
  EXPECT_EQ(log.Count(LogLevel::Error, file.string()), 0) << what << ": no error about the file";

  PreferencesStore after(profile);
  for (const std::string& key : readable) {
    EXPECT_TRUE(after.HasKey(key)) << what << ": " << key << " was lost";
  }
  EXPECT_EQ(after.GetString("PREF_DEBUG_CAMERA_POS", "lost"),
            readable.empty() ? "lost" : "(0, 9.18, -20.4)")
      << what;
  // The damaged file itself is kept aside, whole (a value out of range is only a warning).
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(profile)) {
    if (entry.path().filename().string().starts_with("prefs.json.damaged-"))
      kept.push_back(entry.path());
  }
  const bool keepsACopy = damage != PrefsDamage::LevelOutOfRange;
  ASSERT_EQ(kept.size(), keepsACopy ? 1u : 0u) << what;
  const fs::file_type keptType = keepsACopy ? fs::symlink_status(kept[0]).type() : damagedType;
  EXPECT_EQ(keptType, damagedType) << what;
  EXPECT_EQ(keepsACopy && keptType == fs::file_type::regular ? ReadText(kept[0]) : damagedText,
            damagedText)
      << what;
  // A level out of range is dropped, so the next start plays level 1 without a warning.
  const bool levelReadable =
      std::find(readable.begin(), readable.end(), "KEY_CURRENT_LEVEL_NULBER") != readable.end();
  EXPECT_EQ(after.GetInt("KEY_CURRENT_LEVEL_NULBER", 1), levelReadable ? 12 : 1) << what;
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefsFuzz, ::testing::Range(0, 2 * kPrefsDamages),
                         [](const auto& info) {
                           std::string name = PrefsDamageName(
                               static_cast<PrefsDamage>(info.param % kPrefsDamages));
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name + "_" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace ql::fuzz
