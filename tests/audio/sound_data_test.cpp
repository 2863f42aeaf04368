/*
 * Checks the path from JSON files to playable sounds: banks, single clips, and clip fields that
 * refer to one sound of a bank. Two tests read the project's own data folders, while the others
 * write small files into a temporary folder and load them through an AssetLibrary. Good files must
 * give clips and an empty problem list. Bad ones must give a problem whose message, and for banks
 * also its file and field, matches the table of cases. RegisterAudioTypes has to run before a
 * library reads these files, which the fixture's constructor sees to.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/assets/asset_library.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_types.h"
#include "engine/audio/default_sounds.h"

#ifndef QL_AUDIO_SOURCE_DIR
#error "QL_AUDIO_SOURCE_DIR must name engine/audio"
#endif

namespace ql::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Turns recipes into JSON so that two lists can be compared field by field as the codec writes
// them, with readable output when they differ.
Json Written(const std::vector<SoundRecipe>& recipes) {
  return FieldCodec<std::vector<SoundRecipe>>::Write(recipes);
}

// A data folder of its own per test, removed afterwards.
struct SoundData : ::testing::Test {
  // In a parameterised test the name contains a slash, as in IsReportedWithItsReason/UnknownSound.
  // The folder is then two levels deep, which is why the constructor uses create_directories.
  fs::path root = fs::temp_directory_path() /
                  ("ql_sound_data_" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  World world;

  SoundData() {
    RegisterAudioTypes();
    // Clears what an aborted run may have left under the same name, so that stale files cannot
    // satisfy a test.
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~SoundData() override { fs::remove_all(root); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(root / name) << text;
  }
};

TEST_F(SoundData, TheGamesSoundFileReadsCleanlyAndHoldsTheTableInCode) {
  AssetLibrary library(world, QL_SOURCE_DATA_DIR);
  const auto bank = library.Asset<SoundBank>("audio/sounds.json");
  for (const DataProblem& p : library.Problems()) ADD_FAILURE() << p.ToString();
  ASSERT_TRUE(bank);
  // The file and the table in code must stay identical. After changing the table, copy the JSON
  // printed on failure into the file.
  EXPECT_EQ(Written(bank->sounds), Written(DefaultSoundRecipes()))
      << "data/audio/sounds.json and DefaultSoundRecipes() differ; the file for the table in code "
         "is:\n"
      << DefaultSoundBankJson().dump(2);
}

TEST_F(SoundData, TheGamesSoundBankHasEveryNamedSoundAudible) {
  // The game's own bank once it lives in the data, else the default one beside the code.
  const bool inData = fs::exists(fs::path(QL_SOURCE_DATA_DIR) / "audio/sounds.json");
  AssetLibrary library(world,
                       inData ? fs::path(QL_SOURCE_DATA_DIR) : fs::path(QL_AUDIO_SOURCE_DIR));
  const auto bank = library.Asset<SoundBank>(inData ? "audio/sounds.json" : "default_sounds.json");
  for (const DataProblem& p : library.Problems()) ADD_FAILURE() << p.ToString();
  ASSERT_TRUE(bank);
  for (const SoundRecipe& expected : DefaultSoundRecipes()) {
    SCOPED_TRACE(expected.name);
    const auto clip = bank->Clip(expected.name);
    ASSERT_TRUE(clip);
    const auto& s = clip->Samples();
    ASSERT_FALSE(s.empty());
    // The sample count has to match the stated length rounded to the nearest frame, the same
    // rounding the synthesiser's tests expect.
    EXPECT_EQ(s.size(), static_cast<std::size_t>(std::lround(clip->Length() * kAudioSampleRate)));
    EXPECT_GT(*std::max_element(s.begin(), s.end()), 0.1f);
  }
}

TEST_F(SoundData, AClipFileIsARecipeThatPlaysAsReadAndFillsDefaults) {
  Write(
      "twang.json",
      R"({"asset": "SoundClip", "name": "Twang", "layers": [{"wave": "Triangle", "frequency": 220, "decay": 0.3}]})");
  AssetLibrary library(world, root);
  const auto clip = library.Asset<SoundClip>("twang.json");
  ASSERT_TRUE(clip) << (library.Problems().empty() ? "" : library.Problems()[0].ToString());
  EXPECT_EQ(clip->name, "Twang");
  // The file gives just the decay of 0.3 s. The 0.005 and 0.1 are defaults of the timing fields it
  // leaves out, so the clip lasts 0.405 s; changing those defaults breaks this line.
  EXPECT_FLOAT_EQ(clip->Length(), 0.005f + 0.1f + 0.3f);
  EXPECT_EQ(clip->Samples().size(),
            static_cast<std::size_t>(std::lround(clip->Length() * kAudioSampleRate)));
}

TEST_F(SoundData, AClipFieldNamesOneSoundOfABankAndEveryFieldNamingItSharesOneClip) {
  // An empty layer object is valid, as every field has a default. Two sounds are needed so that
  // picking "B" proves the part after # is used, not just the first sound of the bank.
  Write(
      "bank.json",
      R"({"asset": "SoundBank", "sounds": [{"name": "A", "layers": [{}]}, {"name": "B", "layers": [{}]}]})");
  for (const char* file : {"one.json", "two.json"}) {
    Write(
        file,
        R"({"template": {"name": "S", "components": [{"type": "AudioSource", "clip": "bank.json#B"}]}})");
  }
  AssetLibrary library(world, root);
  SceneObject* one = library.Template("one.json");
  SceneObject* two = library.Template("two.json");
  for (const DataProblem& p : library.Problems()) ADD_FAILURE() << p.ToString();
  ASSERT_TRUE(one && two);
  const auto& clip = one->Get<AudioSource>()->clip;
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name, "B");
  // Compares the pointers, not the contents: both templates must hold the very same clip, so its
  // samples are shared.
  EXPECT_EQ(clip, two->Get<AudioSource>()->clip);
  EXPECT_EQ(clip, library.Asset<SoundBank>("bank.json")->Clip("B"));
}

struct BadClipField {
  const char* name;
  // Raw JSON pasted in as the field's value, so a text value brings its own quotes and 12 arrives
  // as a number.
  const char* clip;
  const char* message;
};

class BadClipReference : public SoundData, public ::testing::WithParamInterface<BadClipField> {};

TEST_P(BadClipReference, IsReportedWithItsReason) {
  Write("bank.json", R"({"asset": "SoundBank", "sounds": [{"name": "A", "layers": [{}]}]})");
  Write(
      "source.json",
      std::string(R"({"template": {"name": "S", "components": [{"type": "AudioSource", "clip": )") +
          GetParam().clip + "}]}}");
  AssetLibrary library(world, root);
  library.Template("source.json");
  ASSERT_FALSE(library.Problems().empty());
  // One bad reference may lead to several problems, so it is enough that one of them gives the
  // expected reason.
  bool named = false;
  for (const DataProblem& p : library.Problems())
    named |= p.message.find(GetParam().message) != std::string::npos;
  EXPECT_TRUE(named) << library.Problems().front().ToString();
}

// NotABank makes source.json refer to itself: the file exists and parses, but holds a template, so
// the message must name the type that was wanted.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadClipReference,
    ::testing::Values(BadClipField{"UnknownSound", R"("bank.json#C")", "has no sound named \"C\""},
                      BadClipField{"MissingBank", R"("nowhere.json#A")", "nowhere.json"},
                      BadClipField{"NotABank", R"("source.json#A")", "SoundBank"},
                      BadClipField{"NotText", "12", "expected the path of a sound file"}),
    [](const ::testing::TestParamInfo<BadClipField>& info) {
      return std::string(info.param.name);
    });

struct BadBank {
  const char* name;
  const char* sounds;  // the "sounds" array of a bank file
  // Path of the field to blame, with array positions counted from 0.
  const char* field;
  const char* message;
};

class BadSoundBank : public SoundData, public ::testing::WithParamInterface<BadBank> {};

TEST_P(BadSoundBank, IsRefusedWithTheFileAndTheField) {
  Write("bank.json", std::string(R"({"asset": "SoundBank", "sounds": )") + GetParam().sounds + "}");
  AssetLibrary library(world, root);
  // A single bad sound refuses the whole bank; no partly filled bank comes back.
  EXPECT_FALSE(library.Asset<SoundBank>("bank.json"));
  ASSERT_FALSE(library.Problems().empty());
  // The first problem must already be the precise one, since that is what a person fixing the file
  // reads first.
  const DataProblem& p = library.Problems().front();
  EXPECT_EQ(p.file, "bank.json");
  EXPECT_EQ(p.field, GetParam().field);
  EXPECT_THAT(p.message, HasSubstr(GetParam().message));
}

// TooLong keeps each value within its own range: the second layer's delay and sustain alone make
// 9.5 + 1 = 10.5 s, over the 10 s limit, so the blame falls on the layers as a whole. EmptyLayers
// is reported at the layers field, but NoLayers at the sound, because there the field is absent.
INSTANTIATE_TEST_SUITE_P(
    Files, BadSoundBank,
    ::testing::Values(
        BadBank{"NegativeTime", R"([{"name": "A", "layers": [{"sustain": -0.1}]}])",
                "sounds[0].layers[0].sustain", "outside 0..10"},
        BadBank{"InaudibleTone", R"([{"name": "A", "layers": [{"wave": "Sine", "frequency": 5}]}])",
                "sounds[0].layers[0].frequency", "outside 20..20000"},
        BadBank{"DutyOutOfRange", R"([{"name": "A", "layers": [{"dutyCycle": 1.5}]}])",
                "sounds[0].layers[0].dutyCycle", "outside 0..1"},
        BadBank{"TooLong",
                R"([{"name": "A", "layers": [{"sustain": 6}, {"delay": 9.5, "sustain": 1}]}])",
                "sounds[0].layers", "longer than the 10 s"},
        BadBank{"EmptyLayers", R"([{"name": "A", "layers": []}])", "sounds[0].layers",
                "at least one layer"},
        BadBank{"NoLayers", R"([{"name": "A"}])", "sounds[0]", "at least one layer"},
        BadBank{"NoName", R"([{"layers": [{}]}])", "sounds[0].name", "needs a name"},
        BadBank{"TwiceTheSameName",
                R"([{"name": "A", "layers": [{}]}, {"name": "A", "layers": [{}]}])",
                "sounds[1].name", "used twice"},
        BadBank{"UnknownWave", R"([{"name": "A", "layers": [{"wave": "Piano"}]}])",
                "sounds[0].layers[0].wave", "unknown value \"Piano\""},
        BadBank{"UnknownField", R"([{"name": "A", "layers": [{"pitch": 3}]}])",
                "sounds[0].layers[0].pitch", "unknown field"}),
    [](const ::testing::TestParamInfo<BadBank>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ql::test
