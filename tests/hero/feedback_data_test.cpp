// The end screens' island gauges and the movable crates as the game's data places them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/ui_scroll_bar.h"
#include "game/hero/drag_config.h"
#include "game/hero/gauge1_controller.h"
#include "game/hero/gauge2_controller.h"
#include "game/hero/object_dragger_halvik.h"
#include "game/runtime/event_delegate_manager.h"
#include "game/runtime/events.h"
#include "tests/progression/presentation_world.h"

namespace ql::test {
namespace {

// Loads the end screens' gauges from the game's data, so these tests depend on the object names
// and paths in that template as well as on the code.
struct FeedbackWorld : PresentationWorld {
  SceneObject* feedback = nullptr;

  // The bus and the feedback template, at level n.
  void Load(int level) {
    world->AddService(std::make_unique<TweenSystem>(*world));
    // The level is set and the event bus exists before the template is created, so the gauges find
    // both when they start.
    controller->SetCurrentLevelNumber(level);
    SceneObject& bus = world->CreateObject("Bus");
    bus.AddComponent<EventManager>();
    bus.AddComponent<EventDelegateManager>();
    feedback = &FromData("templates/ui/end_screen_gauges.json");
    Run(2 * kFrame);
  }
  // A wrong path is reported as a failure, and the root is returned in its place, so the caller
  // still gets a valid reference and the test can run on.
  SceneObject& Find(std::string_view path) {
    Transform* t = feedback->GetTransform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? t->Object() : *feedback;
  }
  SceneObject& WinGauge() { return Find("EndScreenGauges/WinGauge"); }
  SceneObject& LoseGauge() { return Find("EndScreenGauges/LoseGauge"); }
  // The number labels of a gauge's row, left to right on screen ("*" for the current level).
  std::string RowOnScreen(SceneObject& gauge) {
    // The screen corners are read below, so the layout has to be up to date first.
    ui->Layout();
    std::vector<std::pair<float, std::string>> slots;
    for (Transform* slot : gauge.GetTransform().Find("Row")->Children()) {
      const auto corners = slot->Object().Get<UiRect>()->ScreenCorners();
      Transform* number = slot->Find("Number");
      // The current level's picture is recognised by having no "Number" child.
      slots.emplace_back(corners[0].x, number ? number->Object().Get<TextLabel>()->Text() : "*");
    }
    // Pairs sort by their first member, here the x of a corner, so the result follows the screen
    // and not the order of the children.
    std::sort(slots.begin(), slots.end());
    std::string out;
    // Each entry is followed by a space, the last one too, which is why the expected rows end in
    // one.
    for (const auto& [x, text] : slots) out += text + " ";
    return out;
  }
};

TEST_F(FeedbackWorld, AWinShowsTheIslandGaugeWithTheEndScreenAndFillsIt) {
  Load(3);
  EventManager::TriggerEvent(Events::OnGameOver, true);
  Run(0.9f);
  EXPECT_FALSE(WinGauge().ActiveSelf()) << "not before the end screen";
  // The gauge must be hidden at 0.9 seconds and visible at 1.1, which brackets the moment the end
  // screen comes up.
  Run(0.2f);
  ASSERT_TRUE(WinGauge().ActiveInHierarchy());
  EXPECT_FALSE(LoseGauge().ActiveSelf());
  // Time for the fill to run to its end before the percent and the bar are read.
  Run(0.3f);
  EXPECT_EQ(Find("EndScreenGauges/WinGauge/Percent").Get<TextLabel>()->Text(), "100%");
  EXPECT_FLOAT_EQ(Find("EndScreenGauges/WinGauge/Bar").Get<UiScrollBar>()->size, 1);
  EXPECT_EQ(RowOnScreen(WinGauge()), "1 2 * 4 5 ") << "level 3 sits in the third slot";
}

TEST_F(FeedbackWorld, ALossShowsTheCircularGaugeLabelledWithTheLevel) {
  Load(7);
  EventManager::TriggerEvent(Events::OnGameOver, false);
  Run(1.1f);
  EXPECT_FALSE(WinGauge().ActiveSelf());
  ASSERT_TRUE(LoseGauge().ActiveInHierarchy());
  Run(kFrame);
  EXPECT_EQ(Find("EndScreenGauges/LoseGauge/Ring/Level").Get<TextLabel>()->Text(), "7");
  // Level 7 belongs to the group 6 to 10 and takes its second slot. One level of the group lies
  // behind it, so Island1 is marked done and Island2, next in the row, is not.
  EXPECT_EQ(RowOnScreen(LoseGauge()), "6 * 8 9 10 ");
  EXPECT_TRUE(Find("EndScreenGauges/LoseGauge/Row/Island1/Done").ActiveSelf());
  EXPECT_FALSE(Find("EndScreenGauges/LoseGauge/Row/Island2/Done").ActiveSelf());
}

TEST_F(FeedbackWorld, GaugeCallsTakeOneFiniteNumber) {
  Load(1);
  WinGauge().SetActive(true);  // calls reach live components, as when it shows
  Gauge1Controller& gauge = *WinGauge().Get<Gauge1Controller>();
  LogCapture log;
  EXPECT_TRUE(WinGauge().SendCall("SetNumerator", {"40"}));
  EXPECT_FLOAT_EQ(gauge.numeratorTarget, 40);
  // An empty text, a letter O in place of a zero, a value that parses but is not finite, and one
  // too large for a float. SendCall still returns true for each: that tells that the call found
  // its receiver, and only the warning tells that the argument was refused.
  for (const char* bad : {"", "4O", "nan", "1e99"})
    EXPECT_TRUE(WinGauge().SendCall("SetDenominator", {bad})) << bad;
  EXPECT_EQ(log.Count(LogLevel::Warning, "SetDenominator on \"WinGauge\" needs one number"), 4);
  EXPECT_FLOAT_EQ(gauge.denominator, 100) << "left alone";
  // No frame has run since the target was set to 40, so the shown value has not moved. Counting
  // from the target would give 37.5.
  EXPECT_TRUE(WinGauge().SendCall("IncrementNumeratorBy", {"-2.5"}));
  EXPECT_FLOAT_EQ(gauge.numeratorTarget, -2.5f) << "from the shown numerator, still 0";
}

// Places a crate from the game's data under a section and drags it with scripted input, seen by a
// raised camera that looks down at the deck.
struct CrateWorld : PresentationWorld {
  SceneObject* crate = nullptr;
  Vec3 start{0};

  CrateWorld() {
    PhysicsWorld::Of(*world);
    RenderScene::Of(*world).SetScreenSize(static_cast<int>(kScreen.x), static_cast<int>(kScreen.y));
    SceneObject& camera = world->CreateObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.GetTransform().SetPosition({0, 30, -60});
    camera.GetTransform().SetEulerAngles({12, 0, 0});
    camera.AddComponent<Camera>();
    world->CreateObject("Dragger").AddComponent<ObjectDraggerHalvik>();
    // As a section places it: a child of the section, 6 units across, on the deck.
    SceneObject& section = world->CreateObject("Section");
    crate = &world->Instantiate(*library->Template("templates/props/movable_crate_right.json"),
                                &section);
    crate->GetTransform().SetLocalPosition({14, 10.5f, 30});
    crate->GetTransform().SetLocalScale(Vec3(6));
    // The section stays at the origin, so this local position is also the world position that
    // OnScreen needs.
    start = crate->GetTransform().LocalPosition();
    Run(2 * kFrame);
  }
  Vec2 OnScreen(Vec3 p) {
    const Vec3 s = Camera::Main(*world)->WorldToScreenPoint(p);
    return {s.x, s.y};
  }
  // Presses, moves in ten equal steps with a frame for each, and lets go. A drag of 40 pixels
  // therefore advances 4 pixels a frame, and the tenth step lands exactly on the end point.
  void Drag(Vec2 from, Vec2 to) {
    input->InjectDown(InputSource::Script, 1, from);
    Run(kFrame);
    for (int i = 1; i <= 10; ++i) {
      input->InjectMove(InputSource::Script, 1, from + (to - from) * (static_cast<float>(i) / 10));
      Run(kFrame);
    }
    input->InjectUp(InputSource::Script, 1, to);
    Run(kFrame);
  }
};

TEST_F(CrateWorld, TheStartPadCrateSlidesOnTheDeckWithinItsLimits) {
  EXPECT_EQ(crate->Tag(), "Movable");
  const Vec2 at = OnScreen(start);
  Drag(at, at + Vec2(40, 0));
  const Vec3 moved = crate->GetTransform().LocalPosition();
  EXPECT_GT(moved.x, start.x + 1) << "follows the finger";
  EXPECT_FLOAT_EQ(moved.y, start.y) << "stays on the deck";

  // Starts from where the first drag left the crate, since a press at the old place could miss it.
  // The distance is large enough to run into the limits.
  Drag(OnScreen(moved), OnScreen(moved) + Vec2(-400, 300));  // far left and away
  const Vec3 limited = crate->GetTransform().LocalPosition();
  EXPECT_FLOAT_EQ(limited.x, 7) << "never into the hero's line";
  EXPECT_FLOAT_EQ(limited.y, start.y);
  // The depth has its own range, -10 to 40, and the crate started at 30 within it.
  EXPECT_LE(limited.z, 40);
  EXPECT_GE(limited.z, -10);
}

}  // namespace
}  // namespace ql::test
