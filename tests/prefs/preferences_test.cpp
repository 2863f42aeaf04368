/*
 * Drives PreferencesStore against a real folder on disk: setters change values in memory, Save
 * puts them in prefs.json, and a second store built on the same folder reads them back as a
 * restarted game would. PrefsTest owns the temporary root and the paths its tests share, and the
 * two parameterised suites derived from it put something unusable in place of prefs.json before
 * building a store, because loading happens in the constructor. A LogCapture is opened just ahead
 * of the step whose messages matter, so its counts start from zero there. Interrupted saves are
 * produced through the before-replace hook or in a forked child. The last suite touches
 * environment variables instead of files and restores them afterwards.
 */
#include "engine/prefs/preferences.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace ql {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a mismatch
// in the comparisons with saved text. Binary mode keeps every byte as it lies on disk, which the
// byte-for-byte comparisons rely on.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces whatever the file held. Parent folders are not created, so a test that writes before
// any store exists must call create_directories first. The stream closes on return, so a store
// built next finds the whole text.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Every folder entry whose name starts with the prefix, sorted.
std::vector<std::string> Names(const fs::path& dir, std::string_view prefix = {}) {
  std::vector<std::string> names;
  // The iterator gives entries in no fixed order, hence the sort below, and throws if the folder
  // does not exist. The default prefix matches every name.
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with(prefix)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every test gets its own profile folder (not created yet, the store must make it).
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = "/tmp/ql-prefs-XXXXXX";
    // mkdtemp writes the unique name over the six X characters in place, so it needs a writable
    // buffer, and root_ can be set only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // Two levels below the root, neither of them made here, so the store has to create missing
    // parents too. The spare level also gives the path-like key test somewhere to look for strays.
    profile_ = root_ / "profile" / "nested";
    file_ = profile_ / "prefs.json";
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of TearDown; the result is
    // deliberately not checked.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // A saved file holding a known value, as the game would leave it after a session.
  std::string SaveBaseline() {
    // The store is gone by the time the caller gets the text, so the caller can build its own
    // store on the same folder. The returned bytes are what later checks compare the file with.
    PreferencesStore store(profile_);
    store.SetInt("score", 120);
    store.SetString("name", "first");
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
    // be used in a function that returns a string.
    EXPECT_TRUE(store.Save());
    return ReadText(file_);
  }

  // Both helpers match by name prefix in the profile folder itself: copies kept aside and
  // temporary files are siblings of prefs.json. Change the store's naming and these go quietly
  // empty, so update them together.
  std::vector<std::string> DamagedCopies() const { return Names(profile_, "prefs.json.damaged-"); }
  std::vector<std::string> TempFiles() const { return Names(profile_, "prefs.json.tmp-"); }

  // TearDown removes root_ with everything below it, so tests should put whatever they create
  // under it.
  fs::path root_;
  fs::path profile_;
  fs::path file_;
};

// ctest picks tests by name (ctest -R prefs), so every suite name carries the module's name.
using prefsStore = PrefsTest;

// ---------------------------------------------------------------------------------------------
// Keeping values

TEST_F(prefsStore, SavedValuesSurviveARestart) {
  {
    // The block ends this store before the next one is built, and ending a store does not save, so
    // what is read below comes from the file.
    PreferencesStore store(profile_);
    EXPECT_TRUE(fs::is_directory(profile_));
    store.SetInt("best.score", 42);
    store.SetFloat("audio.volume", 0.8f);
    store.SetString("player.name", "Robin");
    // Same numeric value, different types: must stay apart.
    store.SetInt("three.int", 3);
    store.SetFloat("three.float", 3.0f);
    ASSERT_TRUE(store.Save());
  }
  // Opened before the second store is constructed, so loading a sound file must log nothing at any
  // level, not merely no warnings.
  LogCapture log;
  PreferencesStore store(profile_);
  EXPECT_THAT(log.Records(), IsEmpty());
  // Each fallback differs from the value stored, so a lost value cannot pass for a kept one. The
  // crossed reads further down expect -1 precisely because an int 3 must not answer as a float,
  // nor a float 3 as an int.
  EXPECT_EQ(store.GetInt("best.score", -1), 42);
  EXPECT_EQ(store.GetFloat("audio.volume", -1.0f), 0.8f);
  EXPECT_EQ(store.GetString("player.name", "?"), "Robin");
  EXPECT_EQ(store.GetInt("three.int", -1), 3);
  EXPECT_EQ(store.GetFloat("three.int", -1.0f), -1.0f);
  EXPECT_EQ(store.GetFloat("three.float", -1.0f), 3.0f);
  EXPECT_EQ(store.GetInt("three.float", -1), -1);
}

TEST_F(prefsStore, UnsavedChangesNeverReachTheDisk) {
  const std::string before = SaveBaseline();
  {
    PreferencesStore store(profile_);
    store.SetInt("score", 999);
    store.SetString("unsaved", "x");
    store.DeleteKey("name");
    // Checked once while the changed store is alive and again after the block, which separates a
    // setter that writes at once from a destructor that saves.
    EXPECT_EQ(ReadText(file_), before);
  }  // Dropped without Save.
  EXPECT_EQ(ReadText(file_), before);
  PreferencesStore store(profile_);
  EXPECT_EQ(store.GetInt("score"), 120);
  EXPECT_EQ(store.GetString("name"), "first");
  EXPECT_FALSE(store.HasKey("unsaved"));
}

TEST_F(prefsStore, NothingIsWrittenBeforeTheFirstSave) {
  PreferencesStore store(profile_);
  store.SetInt("score", 1);
  // Building the store creates the folder but no file, even with a change waiting.
  EXPECT_FALSE(fs::exists(file_));
}

TEST_F(prefsStore, ReadingWithAnotherTypeGivesTheFallback) {
  enum class Type { Int, Float, String };
  const auto set = [](PreferencesStore& store, Type type) {
    switch (type) {
      case Type::Int:
        store.SetInt("k", 7);
        break;
      case Type::Float:
        store.SetFloat("k", 7.0f);
        break;
      case Type::String:
        store.SetString("k", "7");
        break;
    }
  };
  struct Case {
    Type stored;
    Type read;
  };
  // Three stored types times the two other types to read them as gives six cases. An int 7 read as
  // a float must give -5, not 7, and the text 7 read as an int must give -5 as well: nothing is
  // converted.
  const Case cases[] = {{Type::Int, Type::Float},  {Type::Int, Type::String},
                        {Type::Float, Type::Int},  {Type::Float, Type::String},
                        {Type::String, Type::Int}, {Type::String, Type::Float}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << static_cast<int>(c.stored) << ", read "
                                    << static_cast<int>(c.read));
    // Run on the store that set the value and again on a freshly loaded one, so the type has to
    // hold in memory and survive the file. HasKey stays true: a mismatched read does not remove
    // the value.
    const auto expectFallback = [&](const PreferencesStore& store) {
      EXPECT_TRUE(store.HasKey("k"));
      switch (c.read) {
        case Type::Int:
          EXPECT_EQ(store.GetInt("k", -5), -5);
          break;
        case Type::Float:
          EXPECT_EQ(store.GetFloat("k", -5.0f), -5.0f);
          break;
        case Type::String:
          EXPECT_EQ(store.GetString("k", "fallback"), "fallback");
          break;
      }
    };
    {
      // All cases share one folder, so from the second case on this store starts with the previous
      // k. Going from int 7 to float 7, the save must notice the change of type although the
      // number is equal, or the reload would still see an int.
      PreferencesStore store(profile_);
      set(store, c.stored);
      expectFallback(store);
      ASSERT_TRUE(store.Save());
    }
    expectFallback(PreferencesStore(profile_));
  }
}

TEST_F(prefsStore, SettingAnotherTypeReplacesTheValue) {
  PreferencesStore store(profile_);
  store.SetInt("k", 1);
  store.SetString("k", "now text");
  // A key holds one value of one type; setting text discards the int instead of keeping both side
  // by side.
  EXPECT_EQ(store.GetInt("k", -1), -1);
  EXPECT_EQ(store.GetString("k"), "now text");
}

TEST_F(prefsStore, MissingKeysGiveTheFallback) {
  PreferencesStore store(profile_);
  EXPECT_FALSE(store.HasKey("absent"));
  EXPECT_EQ(store.GetInt("absent", 9), 9);
  EXPECT_EQ(store.GetFloat("absent", 9.5f), 9.5f);
  EXPECT_EQ(store.GetString("absent", "nine"), "nine");
}

TEST_F(prefsStore, FloatsComeBackBitForBit) {
  // The values cover rounding, the sign of zero, the smallest and largest magnitudes, and the
  // infinities. The literal 16777217 is 2^24 + 1, which a float cannot hold, so 16777216 is what
  // goes in and must come back.
  const float cases[] = {0.1f,
                         1.0f / 3.0f,
                         -0.0f,
                         16777217.0f,
                         std::numeric_limits<float>::min(),
                         std::numeric_limits<float>::denorm_min(),
                         std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::lowest(),
                         std::numeric_limits<float>::epsilon(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
  {
    PreferencesStore store(profile_);
    // The index serves as the key, so the loop below can pair each loaded value with its source
    // without a second table.
    for (std::size_t i = 0; i < std::size(cases); ++i) store.SetFloat(std::to_string(i), cases[i]);
    store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(store.Save());
  }
  LogCapture log;
  PreferencesStore store(profile_);
  // Infinities and NaN have no JSON number; they must not make the file look damaged.
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i]);
    // Bits are compared because == calls -0.0f and 0.0f equal and would hide a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store.GetFloat(std::to_string(i), 42.0f)),
              std::bit_cast<std::uint32_t>(cases[i]));
  }
  // NaN is unequal to itself, so it is tested on its own, and only for being NaN; its bit pattern
  // is not part of the check.
  EXPECT_TRUE(std::isnan(store.GetFloat("nan", 42.0f)));
}

TEST_F(prefsStore, IntsAndTextsComeBackExactly) {
  // The extremes catch a detour through double, which has 53 bits of precision:
  // 9223372036854775807 would turn into 9223372036854775808 and no longer fit.
  const std::pair<const char*, std::int64_t> ints[] = {
      {"zero", 0},
      {"minus one", -1},
      {"min", std::numeric_limits<std::int64_t>::min()},
      {"max", std::numeric_limits<std::int64_t>::max()}};
  // The text with a NUL in it is built with its length, 3 + 1 + 6 = 10; from a bare literal the
  // string would end after the first three characters.
  const std::pair<const char*, std::string> texts[] = {{"empty", ""},
                                                       {"plain", "plain"},
                                                       {"escapes", "quote \" and backslash \\"},
                                                       {"control", "line\nbreak\ttab"},
                                                       {"nul", std::string("nul\0inside", 10)},
                                                       {"unicode", "ünïcødé 弓 🏹"}};
  {
    PreferencesStore store(profile_);
    for (const auto& [key, value] : ints) store.SetInt(key, value);
    for (const auto& [key, value] : texts) store.SetString(key, value);
    ASSERT_TRUE(store.Save());
  }
  PreferencesStore store(profile_);
  for (const auto& [key, value] : ints) EXPECT_EQ(store.GetInt(key, 5), value) << key;
  for (const auto& [key, value] : texts) EXPECT_EQ(store.GetString(key, "?"), value) << key;
}

TEST_F(prefsStore, DeletionsAreSaved) {
  {
    PreferencesStore store(profile_);
    store.SetInt("keep", 1);
    store.SetInt("drop", 2);
    EXPECT_TRUE(store.DeleteKey("drop"));
    // The return value tells whether the key was there, so a second deletion gives false and is
    // not an error.
    EXPECT_FALSE(store.DeleteKey("drop"));
    EXPECT_FALSE(store.HasKey("drop"));
    ASSERT_TRUE(store.Save());
  }
  {
    PreferencesStore store(profile_);
    EXPECT_EQ(store.GetInt("keep"), 1);
    EXPECT_FALSE(store.HasKey("drop"));
    // Clears the loaded store in memory; the third store below shows that an emptied set of values
    // is written out too, rather than being taken for nothing to save.
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("keep"));
    ASSERT_TRUE(store.Save());
  }
  PreferencesStore store(profile_);
  EXPECT_FALSE(store.HasKey("keep"));
}

// Other tools (and older builds) read this layout, so its shape is part of the contract.
TEST_F(prefsStore, FileUsesTheDocumentedLayout) {
  {
    PreferencesStore store(profile_);
    store.SetInt("i", 3);
    store.SetFloat("f", 0.5f);
    store.SetString("s", "x");
    ASSERT_TRUE(store.Save());
  }
  const auto doc = nlohmann::json::parse(ReadText(file_));
  // Parsed documents are compared, so whitespace and the order of keys are free to change while
  // names, nesting and values are not.
  EXPECT_EQ(doc, nlohmann::json::parse(R"({"version": 1, "values": {
      "i": {"int": 3}, "f": {"float": 0.5}, "s": {"string": "x"}}})"));
  // The JSON library treats 3 and 3.0 as equal, so the comparison above would accept an int
  // written as a float. These two lines pin the kind of number as well.
  EXPECT_TRUE(doc["values"]["i"]["int"].is_number_integer());
  EXPECT_TRUE(doc["values"]["f"]["float"].is_number_float());
}

TEST_F(prefsStore, ReadsHandWrittenFiles) {
  fs::create_directories(profile_);
  // None of this counts as damage: an extra top-level member, or a float written without a decimal
  // point, as a person editing the file might leave it.
  WriteText(file_, R"({"version": 1, "comment": "edited by hand",
                       "values": {"f": {"float": 2}, "i": {"int": -4}, "s": {"string": ""}}})");
  LogCapture log;
  PreferencesStore store(profile_);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  EXPECT_EQ(store.GetFloat("f"), 2.0f);
  EXPECT_EQ(store.GetInt("i"), -4);
  EXPECT_TRUE(store.HasKey("s"));
}

// ---------------------------------------------------------------------------------------------
// Keys are data, never paths

TEST_F(prefsStore, OddKeysAreStoredAsKeysAndNeverTouchPaths) {
  // Taken as a path from the profile folder, the first key would land in root_/profile and the
  // second in root_ itself, which is why all three levels are listed after the save. The key with
  // a NUL is given its length, 3 + 1 + 3 = 7.
  const std::string keys[] = {"../x",
                              "../../escape.json",
                              "/etc/passwd",
                              "a/b",
                              "..",
                              ".",
                              "",
                              "prefs.json",
                              "prefs.json.tmp-",
                              "C:\\win",
                              "ключ",
                              "弓箭 🏹",
                              std::string("nul\0key", 7),
                              "new\nline"};
  {
    PreferencesStore store(profile_);
    for (std::size_t i = 0; i < std::size(keys); ++i) {
      // Every key gets a different number, so two keys folded into one, for example by cutting at
      // the NUL or tidying the dots, would show up as a wrong value.
      EXPECT_TRUE(store.SetInt(keys[i], static_cast<std::int64_t>(i) + 100));
    }
    ASSERT_TRUE(store.Save());
  }
  EXPECT_THAT(Names(profile_), ElementsAre("prefs.json"));
  EXPECT_THAT(Names(root_), ElementsAre("profile"));
  EXPECT_THAT(Names(root_ / "profile"), ElementsAre("nested"));

  PreferencesStore store(profile_);
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(store.GetInt(keys[i], -1), static_cast<std::int64_t>(i) + 100);
  }
}

// JSON holds only UTF-8; a bad byte must be refused up front, not break the save at quit.
TEST_F(prefsStore, InvalidUtf8IsRefusedAndTheSaveStillWorks) {
  // Four ways to be invalid: a byte that UTF-8 does not use, an overlong form, a surrogate, and a
  // three-byte sequence cut after two bytes.
  const std::string bad[] = {"\xff", "\xc0\xaf" /* overlong '/' */, "\xed\xa0\x80" /* surrogate */,
                             "cut \xe2\x82"};
  PreferencesStore store(profile_);
  store.SetInt("good", 1);
  LogCapture log;
  for (const std::string& text : bad) {
    SCOPED_TRACE(testing::PrintToString(text));
    // Each bad text is tried first as a key and then as a value under a good key. A refusal
    // returns false and leaves no entry behind in either case.
    EXPECT_FALSE(store.SetInt(text, 2));
    EXPECT_FALSE(store.HasKey(text));
    EXPECT_FALSE(store.SetString("text", text));
    EXPECT_FALSE(store.HasKey("text"));
  }
  // Four texts refused twice each make eight errors, so every refusal is logged once.
  EXPECT_EQ(log.Count(LogLevel::Error, "UTF-8"), 2 * static_cast<int>(std::size(bad)));
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(PreferencesStore(profile_).GetInt("good"), 1);
}

// ---------------------------------------------------------------------------------------------
// Saves that do not finish

// A save killed after its temporary file is complete but before the rename: the real file
// must be exactly the previous one, and the next start must not trip over the leftover.
TEST_F(prefsStore, SaveKilledBeforeTheRenameKeepsThePreviousFile) {
  const std::string before = SaveBaseline();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child must end inside this block. If it returned, it would carry on as a second copy of
  // the test program and run the remaining tests too.
  if (child == 0) {
    PreferencesStore store(profile_);
    store.SetInt("score", 999);
    store.SetString("name", "second");
    // The hook runs once the temporary file is ready and before the rename. SIGKILL cannot be
    // caught, so no destructor or cleanup runs, as when a process is killed from outside.
    store.SetBeforeReplaceHook([](const fs::path&) {
      ::raise(SIGKILL);
      return true;
    });
    store.Save();
    ::_exit(3);  // Not reached when the kill worked.
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Tells death by the signal apart from exit code 3, which would mean that Save came back and the
  // rest of the test proves nothing.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

  EXPECT_EQ(ReadText(file_), before);
  ASSERT_THAT(TempFiles(), SizeIs(1));  // Proves the kill landed mid-save.

  LogCapture log;
  // Building a store clears out the leftover temporary file without a warning and loads the
  // previous values; the final check sees the folder tidy again.
  PreferencesStore store(profile_);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  EXPECT_EQ(store.GetInt("score"), 120);
  EXPECT_EQ(store.GetString("name"), "first");
  EXPECT_THAT(TempFiles(), IsEmpty());
}

// A real write failure (the file size limit makes write() fail with EFBIG, which root cannot
// override) in a child process, so the limit does not leak into other tests.
TEST_F(prefsStore, FailedWriteReturnsFalseAndKeepsThePreviousFile) {
  const std::string before = SaveBaseline();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Assertions failing in the child would not reach the parent's results, so each check has its
  // own exit code and the parent prints what the codes mean. SIGXFSZ is ignored because by default
  // it kills the process before write can return an error.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit are both 1 KiB, and the value set below is 64 KiB, so the write must hit
    // the limit part way.
    const rlimit limit{1024, 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
    PreferencesStore store(profile_);
    store.SetString("name", std::string(64 * 1024, 'x'));
    LogCapture log;
    if (store.Save()) ::_exit(11);
    if (log.Count(LogLevel::Error, file_.string()) != 1) ::_exit(12);
    if (store.GetString("name").size() != 64 * 1024) ::_exit(13);  // Kept for a retry.
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 setrlimit, 11 reported success, 12 no error naming "
                                       "the file, 13 value lost";
  EXPECT_EQ(ReadText(file_), before);
  // Unlike a killed save, one that fails and returns has the chance to remove its own temporary
  // file, and must.
  EXPECT_THAT(TempFiles(), IsEmpty());
}

TEST_F(prefsStore, FailedSaveReportsItAndCanBeRetried) {
  const std::string before = SaveBaseline();
  PreferencesStore store(profile_);
  std::vector<PreferenceWrite> writes;
  store.SetListener([&](const PreferenceWrite& write) { writes.push_back(write); });
  store.SetInt("score", 999);
  // Returning false from the hook abandons the save just before the rename, which gives a failure
  // without a child process or a file limit.
  store.SetBeforeReplaceHook([](const fs::path&) { return false; });
  {
    LogCapture log;
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(log.Count(LogLevel::Error, file_.string()), 1);
  }
  EXPECT_EQ(ReadText(file_), before);
  EXPECT_THAT(TempFiles(), IsEmpty());
  ASSERT_FALSE(writes.empty());
  // SetInt was reported to the listener as well, so the save is the last entry, not the sole one.
  EXPECT_EQ(writes.back().op, PreferenceOp::Save);
  EXPECT_EQ(writes.back().value, "failed");

  store.SetBeforeReplaceHook(nullptr);
  // No setter is called between the two saves: the 999 held in memory must still count as unsaved
  // after the failure.
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(writes.back().value, "ok");
  EXPECT_EQ(PreferencesStore(profile_).GetInt("score"), 999);
}

// A level build saves once per section with nothing new: those saves must not touch the disk,
// while every save that has something new still writes, and a failed one is retried in full.
TEST_F(prefsStore, SaveWithNothingNewSinceTheLastSaveWritesNothing) {
  SaveBaseline();  // a file this store did not write: its first save writes whatever it holds
  PreferencesStore store(profile_);
  int replaced = 0;
  bool failNext = false;
  // Counts real writes, since the hook runs just before prefs.json is replaced and a skipped save
  // does not get that far. The refused attempt returns early and is left out of the count.
  store.SetBeforeReplaceHook([&](const fs::path&) {
    if (failNext) return false;
    ++replaced;
    return true;
  });
  std::vector<std::string> saves;
  store.SetListener([&](const PreferenceWrite& w) {
    if (w.op == PreferenceOp::Save) saves.push_back(w.value);
  });
  struct Step {
    const char* what;
    std::function<void()> change;
    int writesAfter;
  };
  // The numbers are running totals. Setting 5 and then 121 again keeps the total at 2, so the
  // store has to compare contents with what was last written; a flag raised by every setter would
  // fail. Turning int 121 into float 121 moves it from 3 to 4, and 0.0f into -0.0f from 5 to 6, so
  // type and sign count as changes.
  const Step steps[] = {
      {"first save of a loaded store", [] {}, 1},
      {"nothing changed", [] {}, 1},
      {"same value set again", [&] { store.SetInt("score", 120); }, 1},
      {"a new value", [&] { store.SetInt("score", 121); }, 2},
      {"set and set back",
       [&] {
         store.SetInt("score", 5);
         store.SetInt("score", 121);
       },
       2},
      {"a key deleted", [&] { store.DeleteKey("name"); }, 3},
      {"an int replaced by the same number as a float", [&] { store.SetFloat("score", 121); }, 4},
      {"a new float key", [&] { store.SetFloat("zero", 0.0f); }, 5},
      {"the other zero, equal as a number", [&] { store.SetFloat("zero", -0.0f); }, 6},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_TRUE(store.Save()) << step.what;
    EXPECT_EQ(replaced, step.writesAfter) << step.what;
  }
  // A skipped save still returns true and still tells the listener it went well: nine steps, nine
  // entries, though only six of them wrote.
  EXPECT_EQ(saves, std::vector<std::string>(std::size(steps), "ok"));
  const std::string written = ReadText(file_);
  EXPECT_EQ(PreferencesStore(profile_).GetFloat("score"), 121.0f);

  // A failed save leaves nothing counted as written: the retry writes, even with no change.
  store.SetInt("score", 7);
  failNext = true;
  {
    LogCapture log;
    EXPECT_FALSE(store.Save());
  }
  EXPECT_EQ(ReadText(file_), written);
  failNext = false;
  EXPECT_TRUE(store.Save());
  // Six writes from the steps plus the retry make seven; the failed save in between added none.
  EXPECT_EQ(replaced, 7);
  EXPECT_EQ(PreferencesStore(profile_).GetInt("score"), 7);
}

// Folders that cannot hold the file, made so that running as root does not help.
TEST_F(prefsStore, SaveIntoAnUnusableFolderFails) {
  struct Case {
    const char* name;
    // Returns the profile folder to use; `breakIt` runs after the store is made.
    std::function<fs::path()> prepare;
    std::function<void(const fs::path&)> breakIt;
  };
  const Case cases[] = {
      {"folder below a regular file",
       [&] {
         WriteText(root_ / "plain-file", "x");
         return root_ / "plain-file" / "profile";
       },
       [](const fs::path&) {}},
      {"folder replaced by a file while running", [&] { return root_ / "gone"; },
       [](const fs::path& dir) {
         // The store made this folder when it was built, so it has to be removed before a plain
         // file can take its name.
         fs::remove_all(dir);
         WriteText(dir, "x");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = c.prepare();
    // Opened before the store is built, so the single error naming the file must cover
    // construction and Save together. Building a store on an impossible folder must not throw or
    // log a second such error.
    LogCapture log;
    PreferencesStore store(dir);
    store.SetInt("score", 1);
    c.breakIt(dir);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(log.Count(LogLevel::Error, (dir / "prefs.json").string()), 1);
    EXPECT_EQ(store.GetInt("score"), 1);
  }
}

// ---------------------------------------------------------------------------------------------
// Damaged files

struct DamageCase {
  const char* name;
  // A std::string rather than a C string, because the binary case begins with a NUL byte and is
  // built with its full length of 11.
  std::string contents;
  const char* reason;  // Part of the warning that says what is wrong.
};

// GoogleTest finds this by argument lookup and prints the case name on failure instead of the
// contents, one of which is 200000 brackets long.
void PrintTo(const DamageCase& c, std::ostream* out) {
  *out << c.name;
}

class DamagedFileTest : public PrefsTest, public ::testing::WithParamInterface<DamageCase> {};
using prefsDamagedFile = DamagedFileTest;

TEST_P(prefsDamagedFile, IsKeptAsideWithOneWarningAndDefaultsAreUsed) {
  const DamageCase& c = GetParam();
  fs::create_directories(profile_);
  WriteText(file_, c.contents);

  LogCapture log;
  PreferencesStore store(profile_);
  // One warning in total, and each filtered count is also one, so that same message has to name
  // the file, the reason and the copy.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, file_.string()), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, c.reason), 1) << "reason should mention: " << c.reason;
  EXPECT_EQ(log.Count(LogLevel::Error), 0);

  const auto copies = DamagedCopies();
  ASSERT_THAT(copies, SizeIs(1));
  EXPECT_EQ(log.Count(LogLevel::Warning, copies[0]), 1);  // Says where the copy went.
  EXPECT_EQ(ReadText(profile_ / copies[0]), c.contents);
  // The bad file is renamed, not copied: its name is free, so the save below creates a new
  // prefs.json beside the kept copy.
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_EQ(store.GetInt("a", 77), 77);

  // The game carries on and saves; the kept copy is not touched.
  store.SetInt("a", 1);
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(ReadText(profile_ / copies[0]), c.contents);
  EXPECT_EQ(PreferencesStore(profile_).GetInt("a"), 1);
}

// The cases run from text that does not parse, through a wrong overall shape, to a single bad
// value under the key the test reads. The limits sit just past the edge: 9223372036854775808 is
// one more than a 64-bit integer holds, 1e39 fits a double but not a float, and 1e400 does not fit
// a double, so the parser itself refuses it. The nested brackets are valid JSON and must be turned
// down for their top level, without exhausting the stack.
INSTANTIATE_TEST_SUITE_P(
    Cases, prefsDamagedFile,
    ::testing::Values(
        DamageCase{"truncated", R"({"version": 1, "values": {"a": {"int": )", "not valid JSON"},
        DamageCase{"empty", "", "not valid JSON"},
        DamageCase{"binary", std::string("\x00\xff\xfe garbage", 11), "not valid JSON"},
        DamageCase{"number_overflows_double",
                   R"({"version": 1, "values": {"a": {"float": 1e400}}})", "not valid JSON"},
        DamageCase{"deeply_nested", std::string(100000, '[') + std::string(100000, ']'),
                   "top level is not an object"},
        DamageCase{"trailing_garbage", R"({"version": 1, "values": {}} extra)", "not valid JSON"},
        DamageCase{"top_level_array", "[1, 2]", "top level is not an object"},
        DamageCase{"no_version", R"({"values": {}})", "\"version\" is missing"},
        DamageCase{"version_text", R"({"version": "1", "values": {}})", "not an integer"},
        DamageCase{"future_version", R"({"version": 2, "values": {}})", "version 2"},
        DamageCase{"no_values", R"({"version": 1})", "\"values\" is missing"},
        DamageCase{"values_array", R"({"version": 1, "values": []})", "not an object"},
        DamageCase{"untagged_value", R"({"version": 1, "values": {"a": 3}})", "key \"a\""},
        DamageCase{"two_tags", R"({"version": 1, "values": {"a": {"int": 1, "float": 1}}})",
                   "exactly one"},
        DamageCase{"unknown_tag", R"({"version": 1, "values": {"a": {"bool": true}}})",
                   "unknown type \"bool\""},
        DamageCase{"int_holds_text", R"({"version": 1, "values": {"a": {"int": "3"}}})",
                   "tagged \"int\" but holds \"3\""},
        DamageCase{"int_holds_fraction", R"({"version": 1, "values": {"a": {"int": 3.5}}})",
                   "tagged \"int\" but holds 3.5"},
        DamageCase{"int_too_large",
                   R"({"version": 1, "values": {"a": {"int": 9223372036854775808}}})",
                   "64-bit integer range"},
        DamageCase{"float_holds_bool", R"({"version": 1, "values": {"a": {"float": true}}})",
                   "tagged \"float\" but holds true"},
        DamageCase{"float_holds_word", R"({"version": 1, "values": {"a": {"float": "big"}}})",
                   "tagged \"float\" but holds \"big\""},
        DamageCase{"float_too_large", R"({"version": 1, "values": {"a": {"float": 1e39}}})",
                   "float range"},
        DamageCase{"string_holds_number", R"({"version": 1, "values": {"a": {"string": 5}}})",
                   "tagged \"string\" but holds 5"}),
    [](const auto& info) { return std::string(info.param.name); });

// One damaged key costs that key only: the file is kept aside as a whole, the others load.
TEST_F(prefsStore, EveryKeyThatStillReadsIsRecoveredFromADamagedFile) {
  fs::create_directories(profile_);
  // Five keys, of which bad.int has the wrong kind of value and bad.tag an unknown type. That
  // leaves three, the number the warning must give, and both bad keys must be named in that one
  // warning.
  const std::string text = R"({"version": 1, "values": {
      "KEY_CURRENT_LEVEL_NULBER": {"int": 17}, "bad.int": {"int": "x"},
      "volume": {"float": 0.5}, "bad.tag": {"bool": true}, "name": {"string": "Robin"}}})";
  WriteText(file_, text);
  LogCapture log;
  PreferencesStore store(profile_);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "key \"bad.int\""), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "key \"bad.tag\""), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "the 3 other key(s) were kept"), 1);
  EXPECT_EQ(store.GetInt("KEY_CURRENT_LEVEL_NULBER"), 17);
  EXPECT_EQ(store.GetFloat("volume"), 0.5f);
  EXPECT_EQ(store.GetString("name"), "Robin");
  EXPECT_FALSE(store.HasKey("bad.int"));
  const auto copies = DamagedCopies();
  ASSERT_THAT(copies, SizeIs(1));
  EXPECT_EQ(ReadText(profile_ / copies[0]), text) << "the damaged file is kept whole";
  // The next save writes what was recovered, not an empty store.
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(PreferencesStore(profile_).GetInt("KEY_CURRENT_LEVEL_NULBER"), 17);
}

struct NotAFileCase {
  const char* name;
  // Called with the path of prefs.json after its folder exists and before the store is built; it
  // must leave something at exactly that path.
  std::function<void(const fs::path& file)> make;
  const char* reason;
};

void PrintTo(const NotAFileCase& c, std::ostream* out) {
  *out << c.name;
}

class NotAFileTest : public PrefsTest, public ::testing::WithParamInterface<NotAFileCase> {};
using prefsNotAFile = NotAFileTest;

// A pipe would block the start for ever and /dev/zero would be read without end.
TEST_P(prefsNotAFile, IsRefusedAtOnceAndKeptAside) {
  const NotAFileCase& c = GetParam();
  fs::create_directories(profile_);
  c.make(file_);
  LogCapture log;
  PreferencesStore store(profile_);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, c.reason), 1) << "reason should mention: " << c.reason;
  // Just the name is checked: reading the copy back, as the damaged-file test does, would block on
  // the pipe and never end on the device.
  EXPECT_THAT(DamagedCopies(), SizeIs(1));
  store.SetInt("a", 1);
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(PreferencesStore(profile_).GetInt("a"), 1);
}

// The link must be judged by what it points to, since the expected reason speaks of a device.
// Setting it aside is a rename, which moves the link and leaves its target alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, prefsNotAFile,
    ::testing::Values(NotAFileCase{"named_pipe",
                                   [](const fs::path& f) {
                                     ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
                                   },
                                   "it is a named pipe, not a regular file"},
                      NotAFileCase{"link_to_dev_zero",
                                   [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
                                   "it is a device, not a regular file"},
                      NotAFileCase{"huge",
                                   [](const fs::path& f) {
                                     // One byte over the limit. Spaces alone would not parse
                                     // either, so the expected reason shows that the size is
                                     // checked before the text.
                                     WriteText(f,
                                               std::string(PreferencesStore::kFileLimit + 1, ' '));
                                   },
                                   "larger than the limit of 1048576 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(prefsStore, AnIntegerOutsideItsRangeReadsAsItsDefaultWithAWarning) {
  PreferencesStore store(profile_);
  store.SetInt("level", 0);
  LogCapture log;
  // The arguments are key, fallback, lowest and highest. The stored 0 is below 1, so the fallback
  // comes back, and the entry is removed as part of the read.
  EXPECT_EQ(store.GetIntInRange("level", 1, 1, 1000000), 1);
  EXPECT_FALSE(store.HasKey("level")) << "a damaged value is dropped";
  EXPECT_EQ(log.Count(LogLevel::Warning, "holds 0, outside 1..1000000; using 1"), 1);
  store.SetInt("level", 1000000);
  // The upper bound belongs to the range. A missing key gives its fallback without a warning, so
  // the total stays at the one logged for the 0.
  EXPECT_EQ(store.GetIntInRange("level", 1, 1, 1000000), 1000000);
  EXPECT_EQ(store.GetIntInRange("missing", 4, 1, 10), 4);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(prefsStore, AFolderInPlaceOfTheFileIsKeptAside) {
  // Makes prefs.json itself a folder, with a file inside to show that the whole folder is moved
  // aside with its contents intact.
  fs::create_directories(file_);
  WriteText(file_ / "inside", "keep me");
  LogCapture log;
  PreferencesStore store(profile_);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "cannot be read"), 1);
  const auto copies = DamagedCopies();
  ASSERT_THAT(copies, SizeIs(1));
  EXPECT_EQ(ReadText(profile_ / copies[0] / "inside"), "keep me");
  store.SetInt("a", 1);
  EXPECT_TRUE(store.Save());
}

TEST_F(prefsStore, LaterDamagedFilesNeverOverwriteEarlierCopies) {
  const std::string damaged[] = {"{first", "{second", "{third"};
  fs::create_directories(profile_);
  for (const std::string& text : damaged) {
    // The previous round moved its file aside, so this creates a new one each time. Three rounds
    // must leave three copies, even when they follow each other at once.
    WriteText(file_, text);
    LogCapture log;
    PreferencesStore store(profile_);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  }
  const auto copies = DamagedCopies();
  ASSERT_THAT(copies, SizeIs(std::size(damaged)));
  std::vector<std::string> kept;
  for (const auto& name : copies) kept.push_back(ReadText(profile_ / name));
  // Copies are listed by name, which need not follow the order they were made in, so the contents
  // are sorted before comparing.
  std::sort(kept.begin(), kept.end());
  EXPECT_THAT(kept, ElementsAre("{first", "{second", "{third"));
}

// If the damaged file cannot be renamed, saving would destroy the only copy. A path that leaves
// room for the temporary file's name but not for the kept copy's makes the rename fail for real
// (ENAMETOOLONG against the 4096-byte path limit), root or not.
TEST_F(prefsStore, DamagedFileThatCannotBeMovedAsideIsNeverSavedOver) {
  constexpr std::size_t kFileLength = 4080;
  // The file name with its slash takes 11 characters, so the folder path must be 4069 long. That
  // leaves 15 characters after prefs.json within the path limit, whose 4096 includes the closing
  // NUL.
  const std::size_t dirLength = kFileLength - std::string_view("/prefs.json").size();
  fs::path dir = root_;
  while (dir.string().size() + 250 < dirLength) dir /= std::string(200, 'd');
  // Each pass above adds 201 characters. From a root of 20, nineteen passes give 3839, and this
  // last name takes 4069 - 3839 - 1 = 229. Stopping 250 short of the target keeps every single
  // name under the usual limit of 255, so the total length is what fails and not one component.
  dir /= std::string(dirLength - dir.string().size() - 1, 'e');
  const fs::path file = dir / "prefs.json";
  ASSERT_EQ(file.string().size(), kFileLength);
  fs::create_directories(dir);
  WriteText(file, "{damaged");

  LogCapture log;
  PreferencesStore store(dir);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "could not be moved aside"), 1);
  store.SetInt("a", 1);
  // The store remembers nothing but defaults here, yet must refuse to write while the damaged file
  // is still in place, since replacing it would lose the contents for good.
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(log.Count(LogLevel::Error, "cannot be moved aside"), 1);
  EXPECT_EQ(ReadText(file), "{damaged");
}

// ---------------------------------------------------------------------------------------------
// Listener

TEST_F(prefsStore, ListenerSeesEveryWriteAndSave) {
  PreferencesStore store(profile_);
  std::vector<std::string> seen;
  store.SetListener([&](const PreferenceWrite& w) {
    // Joins operation, key and value with bars. A deletion has no value and a save has no key,
    // which leaves those places empty in the expected list.
    seen.push_back(std::string(PreferenceOpName(w.op)) + "|" + w.key + "|" + w.value);
  });
  store.SetInt("i", -7);
  store.SetFloat("f", 0.1f);
  store.SetFloat("inf", std::numeric_limits<float>::infinity());
  store.SetString("s", "hi there");
  store.SetInt("\xff", 1);  // Refused, so not a write.
  store.DeleteKey("i");
  store.DeleteAll();
  store.Save();
  store.SetListener(nullptr);
  store.SetInt("after", 1);
  // DeleteAll is one entry however many keys it clears, and 0.1f is reported in its short form
  // rather than as the longer decimal a double would show. The refused key and the write after the
  // listener was removed must both be absent.
  EXPECT_THAT(seen, ElementsAre("set_int|i|-7", "set_float|f|0.1", "set_float|inf|inf",
                                "set_string|s|hi there", "delete|i|", "delete_all||", "save||ok"));
}

TEST_F(prefsStore, ListenerMayReplaceItselfWhileRunning) {
  PreferencesStore store(profile_);
  int first = 0;
  int second = 0;
  store.SetListener([&](const PreferenceWrite&) {
    ++first;
    // This assignment replaces the function that is still running, so the store has to keep the
    // old one alive until it returns. The write of a reaches only the first listener and the write
    // of b only the second, leaving both counters at one.
    store.SetListener([&](const PreferenceWrite&) { ++second; });
  });
  store.SetInt("a", 1);
  store.SetInt("b", 2);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

// ---------------------------------------------------------------------------------------------
// Default folder

class DefaultProfileDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment belongs to the whole process, so both variables are recorded before a test
    // changes them. The text is copied because setenv may invalidate the pointer from getenv, and
    // nullopt marks a variable that was not set, so TearDown unsets it again instead of leaving it
    // empty.
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
using prefsDefaultDir = DefaultProfileDirTest;

TEST_F(prefsDefaultDir, FollowsXdgDataHome) {
  struct Case {
    const char* xdg;  // nullptr: unset.
    const char* expected;
  };
  // An absolute XDG_DATA_HOME is used as the base folder; otherwise the base is .local/share below
  // HOME. The relative path must be passed over, or the profile would depend on the folder the
  // game was started from.
  const Case cases[] = {
      {"/data/xdg", "/data/xdg/quiverline"},
      {nullptr, "/home/archer/.local/share/quiverline"},
      {"", "/home/archer/.local/share/quiverline"},
      {"relative/data", "/home/archer/.local/share/quiverline"},  // Invalid for XDG.
  };
  ::setenv("HOME", "/home/archer", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    if (c.xdg) {
      ::setenv("XDG_DATA_HOME", c.xdg, 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(PreferencesStore::DefaultProfileDir(), fs::path(c.expected));
  }
}

}  // namespace
}  // namespace ql
