/*
 * Checks tap scripts from text to finger events. Parsing gives either a whole script sorted by
 * time or no script and an error that names the source, the line and the fault. A parsed or
 * hand-built script goes to `PlayTaps`, and each later `Step` turns the entries that have come due
 * into touches on the real-time clock. The playback tests then read the fixture's journal of
 * notifications to see in which frame each down and up arrived.
 */
#include "engine/input/tap_script.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "tests/input/input_fixture.h"

namespace ql::test {
namespace {

using ::testing::HasSubstr;

// The text mixes a byte order mark, both kinds of line ending, spaces, tabs and commas, a plus
// sign and an exponent, all of which must parse.
TEST(TapScriptParse, ReadsTapsWithCommentsBlankLinesCommasAndDefaultHold) {
  const char* text =
      "\xEF\xBB\xBF# level 1 opening\n"
      "\n"
      "  0.5 270 480\r\n"
      "1.25,100,200,0.3   # a long press\n"
      "\t0.1\t10\t-5\n"
      "   # indented comment\n"
      "2 +3 4e1 0\n";
  // Starts with old text to show that a successful parse clears it.
  std::string error = "stale";
  auto script = TapScript::Parse(text, "taps.txt", error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ(error, "");
  const auto& taps = script->Taps();
  ASSERT_EQ(taps.size(), 4u);
  // Played by time, whatever the order in the file.
  EXPECT_DOUBLE_EQ(taps[0].time, 0.1);
  // Positions may be negative; only the time and the hold are checked for sign.
  EXPECT_EQ(taps[0].position, Vec2(10, -5));
  EXPECT_DOUBLE_EQ(taps[0].hold, TapScript::kDefaultHold);
  EXPECT_DOUBLE_EQ(taps[1].time, 0.5);
  EXPECT_EQ(taps[1].position, Vec2(270, 480));
  EXPECT_DOUBLE_EQ(taps[2].hold, 0.3);
  EXPECT_EQ(taps[3].position, Vec2(3, 40));
  // A written hold of 0 is kept and not replaced by the default.
  EXPECT_DOUBLE_EQ(taps[3].hold, 0);
}

// Having no taps is a success, not an error, and such a script counts as finished before it is
// played.
TEST(TapScriptParse, AnEmptyFileIsAScriptWithoutTaps) {
  std::string error;
  auto script = TapScript::Parse("# nothing yet\n\n", "taps.txt", error);
  ASSERT_TRUE(script);
  EXPECT_TRUE(script->Taps().empty());
  EXPECT_TRUE(script->Finished());
}

// `name` becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores. `message` leaves out the file and line prefix, which the test adds.
struct BadLine {
  const char* name;
  const char* line;
  const char* message;
};

class TapScriptBadLine : public ::testing::TestWithParam<BadLine> {};

// The comment line counts towards the line number, hence 3. The good taps around the bad line do
// not save the script: one fault rejects it all.
TEST_P(TapScriptBadLine, FailsNamingTheFileTheLineAndTheFault) {
  // The bad line is the third, after a comment and a good tap.
  const std::string text = std::string("# taps\n0.5 10 10\n") + GetParam().line + "\n1 10 10\n";
  std::string error;
  auto script = TapScript::Parse(text, "level3.taps", error);
  EXPECT_FALSE(script);
  EXPECT_EQ(error, std::string("level3.taps:3: ") + GetParam().message);
}

// Numbers are read strictly: trailing text, `nan`, `inf` and hexadecimal are refused, though C's
// `strtod` would take some of them. Five fields is an error because a swipe needs both coordinates
// of its end, which makes six.
INSTANTIATE_TEST_SUITE_P(
    Lines, TapScriptBadLine,
    ::testing::Values(BadLine{"TwoFields", "1 2", "expected \"time x y [hold]\", found 2 fields"},
                      BadLine{"OneField", "1", "expected \"time x y [hold]\", found 1 field"},
                      BadLine{"FiveFields", "1 2 3 4 5",
                              "expected \"time x y [hold]\", found 5 fields"},
                      BadLine{"TimeNotANumber", "abc 1 2", "the time \"abc\" is not a number"},
                      BadLine{"XWithUnit", "1 2px 3", "the x \"2px\" is not a number"},
                      BadLine{"YNan", "1 2 nan", "the y \"nan\" is not a number"},
                      BadLine{"HoldInfinite", "1 2 3 inf", "the hold time \"inf\" is not a number"},
                      BadLine{"HoldHex", "1 2 3 0x10", "the hold time \"0x10\" is not a number"},
                      BadLine{"NegativeTime", "-0.5 2 3", "the time -0.5 is negative"},
                      BadLine{"NegativeHold", "1 2 3 -1", "the hold time -1 is negative"}),
    [](const ::testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

TEST(TapScriptLoad, AMissingFileIsReportedByName) {
  std::string error;
  EXPECT_FALSE(TapScript::Load("/nonexistent/dir/taps.txt", error));
  EXPECT_THAT(error, HasSubstr("/nonexistent/dir/taps.txt"));
  EXPECT_THAT(error, HasSubstr("cannot open"));
}

TEST(TapScriptLoad, AFileOnDiskNamesItselfInErrors) {
  const auto path =
      std::filesystem::temp_directory_path() /
      ("ql_taps_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".txt");
  {
    // The inner block closes the stream, so the text is on disk before `Load` opens the file.
    std::ofstream out(path);
    out << "0 1 1\n\n0.2 x 1\n";
  }
  std::string error;
  EXPECT_FALSE(TapScript::Load(path, error));
  EXPECT_EQ(error, path.string() + ":3: the x \"x\" is not a number");
  std::filesystem::remove(path);
}

// Frames of 0.02 s: frame n ends at unscaled time 0.02 n.
using TapPlayback = InputFixture;

TEST_F(TapPlayback, ScriptedTapsArriveAsFingerDownAndUpAtTheFramesTheirTimesFallIn) {
  std::string error;
  auto script = TapScript::Parse(
      "0.1 100 200\n"      // down at frame 5 (t = 0.10), up at 0.15 -> frame 8 (t = 0.16)
      "0.5 300 400 0\n"    // zero hold: down at frame 25, up one frame later
      "1.0 10 20 0.2\n"    // t = 1.0 exactly after 50 float steps: frame 50
      "1.1 30 40 0.02\n",  // overlaps the previous tap: a second finger
      "taps.txt", error);
  ASSERT_TRUE(script) << error;
  // The script is moved into the service and must not be used here afterwards.
  input.PlayTaps(std::move(*script));

  std::vector<std::string> pointer;
  // The last up is due at 1.0 + 0.2 = 1.2 s, frame 60, so 70 frames leave some to spare.
  for (int frame = 1; frame <= 70; ++frame) {
    Step();
    if (input.PointerPressed()) pointer.push_back("pressed " + std::to_string(frame));
    if (input.PointerReleased()) pointer.push_back("released " + std::to_string(frame));
  }
  std::vector<std::string> downsAndUps;
  for (const Note& n : notes) {
    // Updates come every frame for each held finger and would bury the downs and ups.
    if (n.what == "update") continue;
    downsAndUps.push_back(n.what + " " + std::to_string(n.finger.id) + " @" +
                          std::to_string(n.frame));
  }
  EXPECT_EQ(downsAndUps,
            (std::vector<std::string>{"down 0 @5", "up 0 @8", "down 0 @25", "up 0 @26",
                                      "down 0 @50", "down 1 @55", "up 1 @56", "up 0 @60"}));
  // The tap at frame 55 is missing here because finger 0 is still down until frame 60, so finger 1
  // is not the primary and leaves the pointer alone.
  EXPECT_EQ(pointer, (std::vector<std::string>{"pressed 5", "released 8", "pressed 25",
                                               "released 26", "pressed 50", "released 60"}));
  EXPECT_EQ(notes.front().finger.screenPosition, Vec2(100, 200));
  EXPECT_FALSE(notes.front().finger.isMouse) << "a scripted tap is a touch";
  EXPECT_TRUE(input.TapsFinished());
}

// The two fields after the hold are the end point. Without them `swipeTo` is empty, which is how a
// tap and a swipe are told apart.
TEST(TapScriptParse, ASwipeNamesWhereTheFingerEnds) {
  std::string error;
  auto script = TapScript::Parse("0.5 10 20 0.4 110 220\n1 5 5 0.1\n", "taps.txt", error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->Taps().size(), 2u);
  EXPECT_EQ(script->Taps()[0].swipeTo, Vec2(110, 220));
  EXPECT_FALSE(script->Taps()[1].swipeTo) << "a tap stays where it went down";
}

TEST_F(TapPlayback, ASwipeMovesTheFingerAlongItsLineAndLiftsItAtTheEnd) {
  // Down at 0.1 s and up at 0.3 s, frames 5 to 15, so 20 steps see the whole swipe.
  input.PlayTaps(TapScript({{0.1, {100, 100}, 0.2, Vec2(200, 300)}}));
  Step(20);
  ASSERT_GE(notes.size(), 3u);
  EXPECT_EQ(notes.front().what, "down");
  EXPECT_EQ(notes.front().finger.screenPosition, Vec2(100, 100));
  EXPECT_EQ(notes.back().what, "up");
  EXPECT_EQ(notes.back().finger.screenPosition, Vec2(200, 300));
  float lastX = 100;
  int moved = 0;
  for (const Note& n : notes) {
    if (n.what != "update") continue;
    const Vec2 p = n.finger.screenPosition;
    // The swipe goes 100 across and 200 up, so on its line y always gains twice what x does.
    EXPECT_NEAR(p.y - 100, 2 * (p.x - 100), 0.01f) << "on the line";
    EXPECT_GE(p.x, lastX) << "never back";
    // Only real progress counts as a move; an update may repeat the last position, for instance at
    // the start.
    if (p.x > lastX) ++moved;
    lastX = p.x;
  }
  EXPECT_GE(moved, 5) << "one move a frame while held";
}

TEST_F(TapPlayback, TapsFollowRealTimeNotTheTimeScale) {
  input.PlayTaps(TapScript({{0.1, {1, 1}, 0.05}}));
  world.Time().SetTimeScale(0.25f);  // slow motion does not delay a scripted finger
  // Five frames are 0.1 s of real time but only 0.025 s of game time, so a tap timed by the game
  // clock would not have come yet. The hold of 0.05 s is still running, hence no up.
  Step(5);
  ASSERT_EQ(NotesOf(), "down 0, update 0");
  EXPECT_EQ(notes[0].frame, 5u);
}

}  // namespace
}  // namespace ql::test
