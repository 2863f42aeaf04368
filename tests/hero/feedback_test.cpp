// Kill texts, praise words, text spots and island gauges.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "engine/services/localization.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/flow/game_controller.h"
#include "game/hero/appreciation.h"
#include "game/hero/gauge1_controller.h"
#include "game/hero/gauge2_controller.h"
#include "game/hero/gauge_controller.h"
#include "game/hero/kill_text.h"
#include "game/hero/perfect_text.h"
#include "game/register_game_types.h"

namespace ql {
namespace {

// ---- kill texts

struct KillTexts : ::testing::Test {
  // Members initialise in declaration order: the world first, then the object made in it, then the
  // label on that object. Moving world below them would use it before it exists.
  World world;
  SceneObject& object = world.CreateObject("KillText");
  RichTextLabel& label = object.AddComponent<RichTextLabel>();
  KillText* kill = nullptr;

  KillTexts() {
    // Raises the limit on a single step's time, so that one Step of 5 or 10 seconds counts in full
    // and each gap means what the test says.
    world.Time().SetMaximumDeltaTime(100);
    // Switched off before KillText is added, so adding it is not itself a showing; the first
    // KillAfter is the first kill.
    object.SetActive(false);
    kill = &object.AddComponent<KillText>();
    world.Step(10);  // well past the first moment, so the first kill starts no streak
  }
  // One kill `gap` seconds of game time after the previous one: authored data switches the
  // text's object off and on again.
  std::string KillAfter(float gap) {
    // Time passes before the toggle, so the gap lies between the previous showing and this one.
    // The text is read with no further step, so KillText has to set it during activation.
    world.Step(gap);
    object.SetActive(false);
    object.SetActive(true);
    return label.Text();
  }
  // Only the streak texts carry a spaced "x" before their number, as in "Combo Shot x 2!"; a
  // general text such as "Rampage!" has none.
  static bool IsStreakText(const std::string& text) {
    return text.find(" x ") != std::string::npos;
  }
};

// The counter trails the number of kills by one. Gaps of 0, 2.9 and 2.9 take it through 0, 1 and
// 2, and a streak text first appears at 2, so the third kill reads "x 2!" and the fourth "x 3!".
// Either wording may be picked, hence the two accepted strings.
TEST_F(KillTexts, AStreakNeedsThreeKillsEachWithinThreeSeconds) {
  EXPECT_FALSE(IsStreakText(KillAfter(0))) << "first kill";
  EXPECT_FALSE(IsStreakText(KillAfter(2.9f))) << "second quick kill";
  const std::string third = KillAfter(2.9f);
  EXPECT_TRUE(third == "Amazing Combo x 2!" || third == "Combo Shot x 2!") << third;
  const std::string fourth = KillAfter(1);
  EXPECT_TRUE(fourth == "Amazing Combo x 3!" || fourth == "Combo Shot x 3!") << fourth;
  EXPECT_EQ(kill->comboShotNumber, 3);
}

// The limit is exclusive: 2.9 seconds continues a streak, while exactly 3.0 sets the counter back
// to 0. The restarting kill counts as the new first one, so the next quick kill brings the counter
// to 1 and still shows a general text.
TEST_F(KillTexts, ThreeSecondsApartRestartsTheStreak) {
  KillAfter(0);
  KillAfter(1);
  KillAfter(1);
  ASSERT_EQ(kill->comboShotNumber, 2);
  EXPECT_FALSE(IsStreakText(KillAfter(3.0f)));
  EXPECT_EQ(kill->comboShotNumber, 0);
  EXPECT_FALSE(IsStreakText(KillAfter(2.9f)));
  EXPECT_EQ(kill->comboShotNumber, 1);
}

TEST_F(KillTexts, OutsideAStreakAKillShowsAGeneralTextAndAHeadShotSometimesItsOwn) {
  const std::set<std::string> general(kill->generalKillTexts.begin(), kill->generalKillTexts.end());
  std::set<std::string> seen;
  // Five seconds is beyond the streak limit, so each round is a lone kill and the counter never
  // reaches the streak texts.
  for (int i = 0; i < 200; ++i) seen.insert(KillAfter(5));
  EXPECT_EQ(seen, general) << "every general text shows, and nothing else";

  kill->isHeadShot = true;
  int headShots = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string text = KillAfter(5);
    if (text == "Head Shot!")
      ++headShots;
    else
      EXPECT_EQ(general.count(text), 1u) << text;
  }
  // With a chance of one in four the standard deviation over 400 kills is about 8.7, so limits 40
  // away from 100 allow for more than four deviations of random spread.
  EXPECT_GT(headShots, 60);  // one in four of 400: about 100
  EXPECT_LT(headShots, 140);
}

// The shipped tables give each language its own kill, streak and head-shot texts: an
// English player never sees the Chinese general text, a Chinese player never an English one.
struct KillTextLanguage {
  // Becomes the test's name suffix, so it may hold only letters, digits and underscores.
  const char* name;
  const char* language;
  std::set<std::string> general;
  std::set<std::string> streaks;  // of the third kill in a row
  // Checked only for turning up at least once, because a head shot may also show a general text.
  const char* headShot;
};

class KillTextsByLanguage : public KillTexts, public ::testing::WithParamInterface<KillTextLanguage> {};

TEST_P(KillTextsByLanguage, EveryTextComesFromTheLanguagesOwnTable) {
  const KillTextLanguage& c = GetParam();
  // The service arrives after the fixture has already created KillText, so the texts must be
  // looked up when a kill is shown, not kept from creation.
  auto& texts = world.AddService(std::make_unique<Localization>());
  std::vector<std::string> errors;
  ASSERT_TRUE(texts.LoadDirectory(std::filesystem::path(QL_SOURCE_DATA_DIR) / "i18n", &errors));
  ASSERT_TRUE(texts.SelectLanguage(c.language));
  std::set<std::string> general;
  // The table holds five general texts. If they are drawn evenly, the chance that 200 draws miss a
  // given one is 0.8 to the power 200, which is negligible.
  for (int i = 0; i < 200; ++i) general.insert(KillAfter(5));
  EXPECT_EQ(general, c.general);
  std::set<std::string> streaks;
  for (int i = 0; i < 60; ++i) {
    // The 5-second gap ends the streak left by the previous round, setting the counter to 0. The
    // two 1-second gaps raise it to 1 and 2, so just the third text is a streak text and it always
    // reads "x 2!".
    KillAfter(5);
    KillAfter(1);
    streaks.insert(KillAfter(1));
  }
  EXPECT_EQ(streaks, c.streaks);
  kill->isHeadShot = true;
  std::set<std::string> heads;
  for (int i = 0; i < 100; ++i) heads.insert(KillAfter(5));
  EXPECT_EQ(heads.count(c.headShot), 1u);
}

// The expected strings are compared byte for byte, so punctuation counts: the Chinese general
// texts end in a full-width exclamation mark, the streak texts in a plain one.
INSTANTIATE_TEST_SUITE_P(
    Languages, KillTextsByLanguage,
    ::testing::Values(
        KillTextLanguage{"English",
                         "English",
                         {"Rampage!", "Shredded!", "Kill Streak!", "Killer Shot!", "Pro Kill!"},
                         {"Amazing Combo x 2!", "Combo Shot x 2!"},
                         "Head Shot!"},
        KillTextLanguage{"Chinese",
                         "Chinese",
                         {"横冲直撞！", "粉碎！", "连杀！", "致命一击！", "高手击杀！"},
                         {"惊人连击 x 2!", "连击 x 2!"},
                         "爆头！"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- praise words and text spots

TEST(Appreciations, WithoutATranslationEveryWordFallsBack) {
  World world;
  auto& texts = world.AddService(std::make_unique<Localization>());
  // The language exists but its table is empty, so selecting it succeeds while every lookup in it
  // fails.
  texts.AddTable({"English", "en", {}});
  ASSERT_TRUE(texts.SelectLanguage("English"));
  // A new object each round makes a new choice of word, so the fallback is tried for many picks
  // and not just one.
  for (int i = 0; i < 40; ++i) {
    SceneObject& o = world.CreateObject("Praise");
    RichTextLabel& label = o.AddComponent<RichTextLabel>();
    o.AddComponent<Appreciation>();
    world.Step(0.01f);
    EXPECT_EQ(label.Text(), "令人惊叹！");
  }
}

TEST(Appreciations, ATranslatedKeyShowsItsTranslation) {
  World world;
  auto& texts = world.AddService(std::make_unique<Localization>());
  Localization::Table table{"English", "en", {}};
  // Every possible key gets the same translation, so the result does not depend on which word is
  // picked.
  for (const std::string_view key : Appreciation::localized_appreciations)
    table.texts[std::string(key)] = "Nice";
  texts.AddTable(table);
  ASSERT_TRUE(texts.SelectLanguage("English"));
  SceneObject& o = world.CreateObject("Praise");
  RichTextLabel& label = o.AddComponent<RichTextLabel>();
  o.AddComponent<Appreciation>();
  world.Step(0.01f);
  EXPECT_EQ(label.Text(), "Nice");
}

TEST(PerfectTexts, EachShowingTakesOneOfTheAuthoredSpots) {
  World world;
  SceneObject& o = world.CreateObject("Perfect");
  o.SetActive(false);
  PerfectText& perfect = o.AddComponent<PerfectText>();
  // Each entry is a rotation in degrees followed by a position. The two are paired so that x = 1
  // goes with 10 degrees about z and x = -1 with -10, which lets the loop work out the expected
  // rotation from x alone.
  perfect.rotationAndPosition = {{{0, 0, 10}, {1, 2, 0}}, {{0, 0, -10}, {-1, 2, 0}}};
  std::set<float> xs;
  for (int i = 0; i < 40; ++i) {
    o.SetActive(true);
    const Vec3 p = o.GetTransform().LocalPosition();
    xs.insert(p.x);
    const Quat expected = EulerToQuat({0, 0, p.x * 10});
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(o.GetTransform().LocalRotation(), expected)), 1, 1e-5f);
    o.SetActive(false);
  }
  EXPECT_EQ(xs, (std::set<float>{-1, 1}));
}

// As the kill feedback is authored: the spot is an interface rectangle whose authored place
// the first layout would restore; the first showing lands on the spot picked all the same.
TEST(PerfectTexts, TheFirstShowingOnACanvasKeepsItsSpotThroughTheLayout) {
  World world;
  UiSystem& ui = world.AddService(std::make_unique<UiSystem>(world));
  ui.SetScreenSize(1080, 1920);
  SceneObject& canvas = world.CreateObject("HUD");
  canvas.AddComponent<UiCanvas>();
  SceneObject& spot = world.CreateObject("KillSpot", &canvas);
  spot.SetActive(false);
  UiRect& rect = spot.AddComponent<UiRect>();
  // The authored place (0, 440) differs from the single spot (-130, 430) on both axes, so a layout
  // that restored it would show in either check.
  rect.sizeDelta = {900, 120};
  rect.anchoredPosition = {0, 440};
  spot.AddComponent<PerfectText>().rotationAndPosition = {{{0, 0, 5}, {-130, 430, 0}}};
  for (int showing = 1; showing <= 2; ++showing) {
    spot.SetActive(true);
    ui.Layout();
    EXPECT_EQ(spot.GetTransform().LocalPosition(), Vec3(-130, 430, 0)) << "showing " << showing;
    EXPECT_EQ(rect.AnchoredPosition(), Vec2(-130, 430)) << "showing " << showing;
    spot.SetActive(false);
    // Puts the rectangle back at its authored place while hidden, so the second showing has to
    // move it again and cannot pass on what the first one left.
    rect.SetAnchoredPosition({0, 440});
  }
}

// ---- island gauges

struct Gauges : ::testing::Test {
  World world;
  SceneObject& row = world.CreateObject("Row");
  std::vector<SceneObject*> islands;
  SceneObject* current = nullptr;
  TextLabel* barText = nullptr;

  Gauges() { RegisterGameTypes(); }
  // The order of the children matters: Finished() reads child 1 and Label() reads child 2 by
  // index, while Stroke is found by name.
  static SceneObject& Picture(World& w, const std::string& name, SceneObject& parent) {
    SceneObject& o = w.CreateObject(name, &parent);
    w.CreateObject("Base", &o);
    w.CreateObject("Finished", &o).SetActive(false);
    w.CreateObject("Number", &o).AddComponent<TextLabel>();
    w.CreateObject("Stroke", &o).SetActive(false);
    return o;
  }
  // A row of four islands and the current picture (first), for level n.
  template <class G>
  G& Build(int n) {
    GameController::Instance()->SetCurrentLevelNumber(n);
    // Created before the islands, so it starts as the row's first child; any later sibling index
    // comes from the gauge moving it.
    current = &Picture(world, "Current", row);
    for (int i = 0; i < 4; ++i)
      islands.push_back(&Picture(world, "Island" + std::to_string(i), row));
    SceneObject& o = world.CreateObject("Gauge");
    barText = &world.CreateObject("BarText").AddComponent<TextLabel>();
    // The gauge stays inactive until its islands, current picture and text are wired, so that its
    // first activation already finds them.
    o.SetActive(false);
    G& gauge = o.AddComponent<G>();
    for (SceneObject* island : islands) gauge.islands.push_back(island);
    gauge.currentLevel = current;
    gauge.progressBarText = barText;
    o.SetActive(true);
    world.Step(0.01f);
    return gauge;
  }
  bool Finished(int island) const {
    return islands[island]->GetTransform().Child(1)->Object().ActiveSelf();
  }
  std::string Label(int island) const {
    return islands[island]->GetTransform().Child(2)->Object().Get<TextLabel>()->Text();
  }
  bool Stroke(SceneObject* o) const {
    return o->GetTransform().Find("Stroke")->Object().ActiveSelf();
  }
};

// Levels run in groups of five. On level 1 the current picture holds slot 0, the islands stand for
// levels 2 to 5, and the outline marks the island of the next level.
TEST_F(Gauges, OnAGroupsFirstLevelNothingIsFinishedAndTheFirstIslandIsOutlined) {
  Build<GaugeController>(1);
  EXPECT_EQ(current->GetTransform().SiblingIndex(), 0);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(Finished(i)) << i;
  EXPECT_TRUE(Stroke(islands[0]));
  EXPECT_FALSE(Stroke(current));
  EXPECT_EQ(Label(0), "2");
  EXPECT_EQ(Label(3), "5");
}

TEST_F(Gauges, OnLevelThreeTwoIslandsAreFinishedAndTheRowReadsItsLevels) {
  Build<Gauge1Controller>(3);
  EXPECT_EQ(current->GetTransform().SiblingIndex(), 2);
  EXPECT_TRUE(Finished(0));
  EXPECT_TRUE(Finished(1));
  EXPECT_FALSE(Finished(2));
  EXPECT_FALSE(Finished(3));
  // The island labels skip the current level: in the group 1 to 5 on level 3, the four islands
  // read 1, 2, 4 and 5.
  EXPECT_EQ(Label(0) + Label(1) + Label(2) + Label(3), "1245");
}

// Winning levels 6 to 9 finishes every other island of the group: the linear gauge marks them
// all on level 10, as the circular one does.
TEST_F(Gauges, OnAGroupsLastLevelTheCurrentPictureTakesTheLastSlotAndEveryIslandIsFinished) {
  Build<Gauge1Controller>(10);
  // Level 10 is the fifth of the group 6 to 10, so its slot is 4, counted from zero.
  EXPECT_EQ(current->GetTransform().SiblingIndex(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Finished(i)) << i;
  EXPECT_EQ(Label(0) + Label(1) + Label(2) + Label(3), "6789");
}

TEST_F(Gauges, TheCircularGaugeMarksEveryIslandOnAGroupsLastLevelAndShowsTheNumber) {
  Build<Gauge2Controller>(10);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Finished(i)) << i;
  EXPECT_EQ(Label(3), "9");
  EXPECT_EQ(barText->Text(), "10");
}

TEST_F(Gauges, TheLinearGaugeShowsTheWholePercentAndFillsTheBar) {
  GaugeController& gauge = Build<GaugeController>(2);
  UiScrollBar& bar = world.CreateObject("Bar").AddComponent<UiScrollBar>();
  gauge.progressBar = &bar;
  gauge.SetNumerator(0.456f);
  world.Step(0.01f);
  // The percent is cut off, not rounded: 45.6 shows as 45, while the bar keeps the exact fraction.
  EXPECT_EQ(barText->Text(), "45%");
  EXPECT_NEAR(bar.size, 0.456f, 1e-5f);
  // The float 0.29f lies slightly below 0.29, so cutting off its exact product with 100 would give
  // 28. The label must still read 29.
  gauge.SetNumerator(0.29f);
  world.Step(0.01f);
  EXPECT_EQ(barText->Text(), "29%");
}

TEST_F(Gauges, TheFillFollowsItsTargetByAtMostTenAFrame) {
  Gauge2Controller& gauge = Build<Gauge2Controller>(2);
  ProgressBar& bar = world.CreateObject("Bar").AddComponent<ProgressBar>();
  gauge.progressBar = &bar;
  gauge.SetDenominator(100);
  gauge.SetNumerator(25);
  world.Step(0.01f);
  // The target is 25 of 100, but a single frame may move the fill by at most 10 from its start at
  // 0.
  EXPECT_NEAR(bar.Value(), 10, 1e-4f);
  // Adding 5 to the shown 10 gives a target of 15, which one frame reaches and a second must not
  // pass. Counting from the old target would give 30, and two frames would then reach 30.
  gauge.IncrementNumeratorBy(5);  // from the shown 10, not the target
  world.Step(0.01f);
  world.Step(0.01f);
  EXPECT_NEAR(bar.Value(), 15, 1e-4f);
  gauge.SetDenominator(0);
  world.Step(0.01f);
  EXPECT_NEAR(bar.Value(), 15, 1e-4f) << "no fill without a denominator";
}

}  // namespace
}  // namespace ql
