/*
 * Checks translation tables and haptic requests. Localization loads a directory of JSON tables and
 * picks a language by name, code, option or locale; Translate returns the caller's fallback when
 * the table has no usable text. Haptics passes a request to its device, if it has one, and
 * announces through the requested signal whether it was played. The locale test changes
 * environment variables, which belong to the whole process.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/services/haptics.h"
#include "engine/services/localization.h"

namespace ql::test {
namespace {

Localization Shipped() {
  Localization l;
  std::vector<std::string> errors;
  // EXPECT and not ASSERT, because ASSERT returns without a value and won't compile in a function
  // that has to return one.
  EXPECT_TRUE(l.LoadDirectory(std::filesystem::path(QL_SOURCE_DATA_DIR) / "i18n", &errors));
  EXPECT_TRUE(errors.empty());
  return l;
}

TEST(Localization, ShippedTablesTranslateTheGameTextsInBothLanguages) {
  Localization l = Shipped();
  ASSERT_TRUE(l.SelectLanguage("Chinese"));
  EXPECT_EQ(l.LanguageName(), "Chinese");
  EXPECT_EQ(l.Translate("CLAIM_TEXT", "x"), "领取");
  EXPECT_EQ(l.Translate("LEVEl_NUMBER_TEXT_2", "x"), "关卡 ");
  ASSERT_TRUE(l.SelectLanguage("en"));
  EXPECT_EQ(l.LanguageName(), "English");
  // The Chinese text is the fallback here: a known key gives the English text, an unknown one
  // gives the fallback back unchanged.
  EXPECT_EQ(l.Translate("AWESOME_TEXT", "令人惊叹！"), "Awesome!");
  EXPECT_EQ(l.Translate("NO_SUCH_KEY", "令人惊叹！"), "令人惊叹！");
}

TEST(Localization, EveryEnglishKeyHasAChineseText) {
  auto read = [](const char* file) {
    std::ifstream in(std::filesystem::path(QL_SOURCE_DATA_DIR) / "i18n" / file);
    return nlohmann::json::parse(in)["texts"];
  };
  const auto en = read("en.json"), zh = read("zh.json");
  for (const auto& [key, value] : en.items()) EXPECT_TRUE(zh.contains(key)) << key;
  // Equal sizes together with the containment above mean that both key sets are the same, so no
  // Chinese text lacks an English one either.
  EXPECT_EQ(en.size(), zh.size());
}

TEST(Localization, LanguageFromTheOptionOrTheSystemLocale) {
  Localization l = Shipped();
  struct Case {
    const char* option;
    const char* lcAll;
    const char* lang;
    bool accepted;
    const char* expected;
  };
  const Case cases[] = {
      {"zh_CN", nullptr, "en_US.UTF-8", true, "Chinese"},    // the option wins
      {"CHINESE", nullptr, nullptr, true, "Chinese"},
      {"Klingon", nullptr, nullptr, false, nullptr},          // refused: the caller reports it
      {"", nullptr, "zh_CN.UTF-8", true, "Chinese"},
      {"", "en_GB.UTF-8", "zh_CN.UTF-8", true, "English"},   // LC_ALL before LANG
      {"", nullptr, "fr_FR.UTF-8", true, "English"},         // no table: English
      {"", nullptr, "C", true, "English"},
  };
  for (const Case& c : cases) {
    if (c.lcAll) setenv("LC_ALL", c.lcAll, 1); else unsetenv("LC_ALL");
    // Cleared so that a value from the machine running the test can't influence the choice between
    // the two variables in the table.
    unsetenv("LC_MESSAGES");
    if (c.lang) setenv("LANG", c.lang, 1); else unsetenv("LANG");
    // Starts the row from English, so a Chinese result comes from the call below and not from the
    // row before.
    l.SelectLanguage("en");
    EXPECT_EQ(l.SelectFromSettings(c.option), c.accepted) << c.option;
    if (c.expected) {
      EXPECT_EQ(l.LanguageName(), c.expected) << c.option << " " << (c.lang ? c.lang : "");
    }
  }
  unsetenv("LC_ALL");
}

TEST(Localization, BadTablesAreReportedByFileAndSkipped) {
  // The process id keeps parallel runs out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("ql_i18n_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, const char* text) { std::ofstream(dir / name) << text; };
  write("broken.json", "{ not json");
  write("nocode.json", R"({"language": "German", "texts": {}})");
  // A bad entry costs that entry alone: A is reported and falls back, while B of the same table
  // stays usable.
  write("numbers.json", R"({"language": "French", "code": "fr", "texts": {"A": 3, "B": "b", "E": ""}})");
  write("good.json", R"({"language": "English", "code": "en", "texts": {"A": "a"}})");
  Localization l;
  std::vector<std::string> errors;
  LogCapture log;
  EXPECT_FALSE(l.LoadDirectory(dir, &errors));
  EXPECT_THAT(errors, ::testing::UnorderedElementsAre(::testing::HasSubstr("broken.json: not a JSON object"),
                                                      ::testing::HasSubstr("nocode.json: \"code\""),
                                                      ::testing::HasSubstr("numbers.json: texts.A must be a text")));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "broken.json"));
  ASSERT_TRUE(l.SelectLanguage("French"));
  EXPECT_EQ(l.Translate("B", "?"), "b");
  EXPECT_EQ(l.Translate("A", "fallback"), "fallback");
  EXPECT_EQ(l.Translate("E", "fallback"), "fallback") << "an empty translation is an untranslated one";
  std::filesystem::remove_all(dir);

  Localization none;
  // The directory was just deleted, so nothing loads. Translate still answers with the fallback,
  // and the language name is English.
  EXPECT_FALSE(none.LoadDirectory(dir));
  EXPECT_EQ(none.Translate("CLAIM_TEXT", "领取"), "领取");
  EXPECT_EQ(none.LanguageName(), "English");
}

class FakeDevice : public HapticDevice {
 public:
  // Haptics owns the device, so the records live in a vector of the test. That vector has to
  // outlive the device.
  std::vector<std::pair<float, int>>* played;
  explicit FakeDevice(std::vector<std::pair<float, int>>* p) : played(p) {}
  bool Rumble(float strength, int ms) override {
    played->push_back({strength, ms});
    return true;
  }
};

TEST(Haptics, WithoutADeviceItIsUnsupportedButEveryRequestIsHeard) {
  Haptics haptics;
  std::vector<std::pair<HapticKind, bool>> heard;
  haptics.requested.Add([&](HapticKind k, bool played) { heard.push_back({k, played}); });
  EXPECT_FALSE(haptics.IsSupported());
  haptics.Play(HapticKind::HeavyImpact);
  EXPECT_THAT(heard, ::testing::ElementsAre(std::pair{HapticKind::HeavyImpact, false}));
}

TEST(Haptics, ImpactsGrowWithTheirWeight) {
  std::vector<std::pair<float, int>> played;
  Haptics haptics(std::make_unique<FakeDevice>(&played));
  std::vector<bool> heard;
  haptics.requested.Add([&](HapticKind, bool p) { heard.push_back(p); });
  ASSERT_TRUE(haptics.IsSupported());
  // Four requests, three rumbles: None is still announced, but as not played.
  for (HapticKind k : {HapticKind::LightImpact, HapticKind::MediumImpact, HapticKind::HeavyImpact, HapticKind::None}) {
    haptics.Play(k);
  }
  ASSERT_EQ(played.size(), 3u) << "None plays nothing";
  EXPECT_LT(played[0].first, played[1].first);
  EXPECT_LT(played[1].first, played[2].first);
  EXPECT_THAT(heard, ::testing::ElementsAre(true, true, true, false));
  EXPECT_STREQ(HapticKindName(HapticKind::MediumImpact), "MediumImpact");
}

}  // namespace
}  // namespace ql::test
