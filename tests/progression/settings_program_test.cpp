// The settings switches through the whole program, headless and in the window: taps turn sound
// off, and the next run of the program starts from the stored switch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/program.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/ui_button.h"
#include "game/progression/settings_handler.h"
#include "game/progression/volume_controller.h"
#include "game/runtime/constants.h"
#include "tests/progression/presentation_world.h"

namespace ql {
namespace {

struct SettingsAcrossRuns : test::PresentationWorld, ::testing::WithParamInterface<bool> {
  Vec2 button{0}, soundSwitch{0};

  // Where the player taps, read from the game's settings template on the program's screen.
  void SetUp() override {
    SceneObject& root = FromData("templates/ui/settings.json");
    Run(kFrame);
    SettingsHandler* handler = root.GetInChildren<SettingsHandler>();
    ASSERT_NE(handler, nullptr);
    UiButton* settingsButton = handler->GetTransform().Child(1)->Object().Get<UiButton>();
    ASSERT_NE(settingsButton, nullptr);
    button = CentreOf(settingsButton->Object());
    handler->OnClick();
    VolumeController* sound = root.GetInChildren<VolumeController>();
    ASSERT_NE(sound, nullptr);
    soundSwitch = CentreOf(sound->Object());
    Close();
  }

  // A headless run of the program that opens the settings and taps the sound switch.
  void RunTurningTheSoundSwitch() {
    const std::filesystem::path taps = profile / "taps.txt";
    std::ofstream(taps) << "1.0 " << button.x << " " << button.y << "\n"
                        << "1.5 " << soundSwitch.x << " " << soundSwitch.y << "\n";
    ProgramOptions options;
    options.headless = !GetParam();
    if (GetParam()) setenv("SDL_VIDEODRIVER", "offscreen", 0);  // the window needs no display
    // Scripted taps make the window's run end on the game's clock too, however slowly a
    // loaded machine draws its first frames.
    options.seconds = 2.0;
    options.dataDir = QL_SOURCE_DATA_DIR;
    options.profileDir = (profile / "player").string();
    options.tapsPath = taps.string();
    ASSERT_EQ(RunProgram(options), 0);
  }
  std::int64_t StoredSound() {
    return PreferencesStore(profile / "player").GetInt(HalvikConstants::KEY_CAN_PLAY_SOUND, -1);
  }
};

TEST_P(SettingsAcrossRuns, SoundTurnedOffStaysOffAndTheNextRunTurnsItBackOn) {
  RunTurningTheSoundSwitch();
  EXPECT_EQ(StoredSound(), 0);
  // Had the second run started from "on", the same taps would store 0 again.
  RunTurningTheSoundSwitch();
  EXPECT_EQ(StoredSound(), 1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SettingsAcrossRuns, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Window" : "Headless";
                         });

// A whole automated run of level 1 (the hero shoots, arrows hit): sounds play exactly when the
// stored switch is on.
struct SoundsOfARun : ::testing::TestWithParam<bool> {
  std::filesystem::path dir;
  void SetUp() override {
    char pattern[] = "/tmp/ql-sounds-XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_P(SoundsOfARun, PlayOnlyWhileTheStoredSwitchIsOn) {
  {
    PreferencesStore prefs(dir / "player");
    prefs.SetInt(HalvikConstants::KEY_CAN_PLAY_SOUND, GetParam() ? 1 : 0);
    prefs.Save();
  }
  ProgramOptions options;
  options.headless = true;
  options.autoplay = true;
  options.level = 1;
  options.seconds = 8.0;
  options.dataDir = QL_SOURCE_DATA_DIR;
  options.profileDir = (dir / "player").string();
  options.tracePath = (dir / "trace.jsonl").string();
  ASSERT_EQ(RunProgram(options), 0);
  int sounds = 0;
  std::ifstream trace(dir / "trace.jsonl");
  for (std::string line; std::getline(trace, line);) {
    if (nlohmann::json::parse(line)["kind"] == "sound") ++sounds;
  }
  EXPECT_EQ(sounds > 0, GetParam()) << sounds << " sounds played";
}

INSTANTIATE_TEST_SUITE_P(Switch, SoundsOfARun, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "On" : "Off";
                         });

}  // namespace
}  // namespace ql
