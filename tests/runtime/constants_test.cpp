/*
 * Checks the wrap of level numbers, the reading of vectors from text and the exact spelling of
 * stored keys. Table tests print the input on failure, so a broken row can be found. Tests of bad
 * input open a LogCapture before the call, since the warning counts as much as the returned
 * fallback.
 */
#include "game/runtime/constants.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace ql {
namespace {

TEST(GameConstants, ResolvedLevelNumberLoopsFromTheLoopStart) {
  struct Case {
    int n, max, loopFrom, expected;
  };
  // With 50 levels and a loop start of 2 the step back is 48: 99 becomes 51, then 3, and 1000
  // takes twenty steps to reach 40. As 51 lands on 3 and 98 on 50, the repeated stretch is 3 to
  // 50.
  const Case cases[] = {{51, 50, 2, 3},    {50, 50, 2, 50}, {99, 50, 2, 3},
                        {1, 50, 2, 1},     {52, 50, 2, 4},  {98, 50, 2, 50},
                        {1000, 50, 2, 40}, {31, 30, 2, 3},  {7, 5, 0, 2}};
  for (const Case& c : cases) {
    int looped = c.n;
    while (looped > c.max) looped += c.loopFrom - c.max;  // the rule as stated
    EXPECT_EQ(GameConstants::GetResolvedLevelNumber(c.n, c.max, c.loopFrom), c.expected) << c.n;
    EXPECT_EQ(looped, c.expected) << "table entry " << c.n;
  }
}

// A loop start equal to the maximum makes the step zero, so plain repeated subtraction would never
// end. Which level comes back is left open within 1 to 50.
TEST(GameConstants, ALoopStartAtTheMaximumWrapsInsteadOfHanging) {
  LogCapture log;
  const int n = GameConstants::GetResolvedLevelNumber(51, 50, 50);
  EXPECT_GE(n, 1);
  EXPECT_LE(n, 50);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "not below the level count"));
}

TEST(GameConstants, StringToVectorReadsTheEngineFormAndBareNumbers) {
  struct Case {
    const char* text;
    Vec3 expected;
  };
  const Case cases[] = {{"(0, 9.2, -20.4)", {0, 9.2f, -20.4f}},
                        {"1,2,3", {1, 2, 3}},
                        {" 1 , 2 , 3 ", {1, 2, 3}},
                        {"(0.00, 9.18, -20.40)", {0, 9.18f, -20.4f}}};
  for (const Case& c : cases) {
    const Vec3 v = GameConstants::StringToVector(c.text);
    EXPECT_FLOAT_EQ(v.x, c.expected.x) << c.text;
    EXPECT_FLOAT_EQ(v.y, c.expected.y) << c.text;
    EXPECT_FLOAT_EQ(v.z, c.expected.z) << c.text;
  }
  const Vec3 back =
      GameConstants::StringToVector(GameConstants::VectorToString(GameConstants::GAME_CAMERA_POS));
  EXPECT_NEAR(back.y, 9.18f, 1e-4f);
}

TEST(GameConstants, MalformedVectorTextWarnsAndGivesZero) {
  for (const char* text : {"", "(1, 2)", "a, b, c", "(1, 2, x)"}) {
    LogCapture log;
    EXPECT_EQ(GameConstants::StringToVector(text), Vec3(0)) << text;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Cannot read a vector")) << text;
  }
}

// The toggle keys hold a space where the identifier has an underscore, so the text can't be
// derived from the name. Values saved under one spelling are not found under another.
TEST(GameConstants, StoredKeySpellingsAreExact) {
  EXPECT_STREQ(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, "KEY_CURRENT_LEVEL_NULBER");
  EXPECT_STREQ(GameConstants::PREF_DEBUG_TOGGLE_PLAYER, "PREF_DEBUG_TOGGLE PLAYER");
  EXPECT_STREQ(GameConstants::PREF_DEBUG_TOGGLE_FOG, "PREF_DEBUG_TOGGLE FOG");
  EXPECT_STREQ(CoHortName(GameConstants::CoHorts::CounterABv1point6), "CounterABv1point6");
}

}  // namespace
}  // namespace ql
