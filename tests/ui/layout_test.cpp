#include "engine/ui/vertical_layout.h"
#include "tests/ui/ui_fixture.h"

namespace ql::test {
namespace {

struct ScreenCase {
  int width, height;
  float match;
  // Toast band anchored (0.2, 0.75)-(0.8, 0.85) with zero offsets: lower-left, upper-right.
  Vec2 bandMin, bandMax;
  // A 200x100 button pinned to the bottom-right corner, 20 units in, pivot (1, 0).
  Vec2 buttonMin, buttonMax;
};

class AnchorsAndScaling : public UiTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(AnchorsAndScaling, RectanglesLandWhereAnchorsAndScaleSay) {
  const ScreenCase c = GetParam();
  SceneObject& canvas = Canvas("Canvas", 0, c.match);
  SceneObject& band = Rect(canvas, "Band", {0.2f, 0.75f}, {0.8f, 0.85f});
  SceneObject& button = Rect(canvas, "Button", {1, 0}, {1, 0}, {200, 100}, {-20, 20}, {1, 0});
  // A child stretched inside the button with 10-unit margins follows its parent's scale.
  SceneObject& inner = Rect(button, "Inner", {0, 0}, {1, 1});
  inner.Get<UiRect>()->SetOffsetMin({10, 10});
  inner.Get<UiRect>()->SetOffsetMax({-10, -10});

  ui.SetScreenSize(c.width, c.height);
  ui.Layout();
  const auto bandCorners = band.Get<UiRect>()->ScreenCorners();
  ExpectNear(bandCorners[0], c.bandMin, "band lower-left");
  ExpectNear(bandCorners[2], c.bandMax, "band upper-right");
  const auto buttonCorners = button.Get<UiRect>()->ScreenCorners();
  ExpectNear(buttonCorners[0], c.buttonMin, "button lower-left");
  ExpectNear(buttonCorners[2], c.buttonMax, "button upper-right");
  const float scale = (c.buttonMax.x - c.buttonMin.x) / 200;
  const auto innerCorners = inner.Get<UiRect>()->ScreenCorners();
  ExpectNear(innerCorners[0], c.buttonMin + Vec2(10 * scale), "inner lower-left");
  ExpectNear(innerCorners[2], c.buttonMax - Vec2(10 * scale), "inner upper-right");
  ExpectNear(inner.Get<UiRect>()->Size(), Vec2(180, 80), "inner size in canvas units");
}

INSTANTIATE_TEST_SUITE_P(
    TwoWindows, AnchorsAndScaling,
    ::testing::Values(
        // Portrait half size, matching height: scale 0.5.
        ScreenCase{540, 960, 1, {108, 720}, {432, 816}, {430, 10}, {530, 60}},
        // Square window matching height: scale 0.5625, the canvas is 1920 units wide.
        ScreenCase{1080, 1080, 1, {216, 810}, {864, 918}, {956.25f, 11.25f}, {1068.75f, 67.5f}},
        // Square window matching width: scale 1.
        ScreenCase{1080, 1080, 0, {216, 810}, {864, 918}, {860, 20}, {1060, 120}}));

TEST_F(UiTest, ScaleBlendsWidthAndHeightLogarithmically) {
  CanvasScaler scaler;
  scaler.matchWidthOrHeight = 0.5f;
  // Twice as wide and half as tall as the reference: the two ratios cancel out.
  EXPECT_NEAR(scaler.ScaleFor({2160, 960}), 1.0f, 1e-5f);
  scaler.matchWidthOrHeight = 1;
  EXPECT_NEAR(scaler.ScaleFor({2160, 960}), 0.5f, 1e-5f);
  // A zero-sized (minimised) window gives a usable scale, not zero or infinity.
  EXPECT_GT(scaler.ScaleFor({0, 0}), 0.0f);
}

TEST_F(UiTest, AnchoredPositionAndTransformStayInStep) {
  SceneObject& canvas = Canvas("Canvas");
  SceneObject& label = Rect(canvas, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {30, 40});
  ui.Layout();
  EXPECT_EQ(label.GetTransform().LocalPosition(), Vec3(30, 40, 0));
  // A script (or a tween) moves the transform: the anchored position follows.
  label.GetTransform().SetLocalPosition({10, 20, 0});
  ExpectNear(label.Get<UiRect>()->AnchoredPosition(), {10, 20}, "after a transform move");
  // The window changes shape: the pivot stays at the same anchored position.
  ui.SetScreenSize(540, 960);
  ui.Layout();
  ExpectNear(label.Get<UiRect>()->AnchoredPosition(), {10, 20}, "after a resize");
  const auto corners = label.Get<UiRect>()->ScreenCorners();
  ExpectNear(corners[0], Vec2(270 + (10 - 50) * 0.5f, 480 + (20 - 25) * 0.5f),
             "lower-left after resize");
}

// A component woken after the rectangle moves it (a text sent to a random spot): the first
// layout keeps the move, as every later one does, wherever the anchors put the reference.
struct MovesOnWake : Component {
  Vec3 to{0};
  void OnEnable() override { GetTransform().SetLocalPosition(to); }
};

TEST_F(UiTest, AMoveMadeAsTheRectangleWakesSurvivesItsFirstLayout) {
  SceneObject& canvas = Canvas("Canvas");
  SceneObject& corner = world.CreateObject("Corner", &canvas);
  corner.SetActive(false);
  UiRect& rect = corner.AddComponent<UiRect>();
  rect.SetAnchors({0, 0}, {0, 0});
  rect.sizeDelta = {100, 50};
  rect.anchoredPosition = {60, 40};
  corner.AddComponent<MovesOnWake>().to = {-400, -900, 0};
  corner.SetActive(true);
  ui.Layout();
  EXPECT_EQ(corner.GetTransform().LocalPosition(), Vec3(-400, -900, 0));
  ExpectNear(rect.AnchoredPosition(), {140, 60}, "anchored from the lower-left corner");
  const auto corners = rect.ScreenCorners();
  ExpectNear(corners[0], {140 - 50, 60 - 25}, "lower-left on screen");
}

TEST_F(UiTest, VerticalLayoutStacksActiveChildrenFromTheTop) {
  SceneObject& canvas = Canvas("Canvas", 0, 1, CanvasScaleMode::ConstantPixelSize);
  SceneObject& list = Rect(canvas, "List", {0, 0}, {1, 1});
  auto& layout = list.AddComponent<VerticalLayout>();
  layout.spacing = 10;
  layout.padding = Vec4(20, 40, 5, 0);
  SceneObject& a = Rect(list, "A", {0, 0}, {0, 0}, {100, 50});
  SceneObject& hidden = Rect(list, "Hidden", {0, 0}, {0, 0}, {100, 70});
  SceneObject& b = Rect(list, "B", {0, 0}, {0, 0}, {100, 30}, {}, {0.5f, 0});
  hidden.SetActive(false);
  ui.Layout();
  EXPECT_FLOAT_EQ(layout.ContentHeight(), 5 + 50 + 10 + 30);
  const auto ca = a.Get<UiRect>()->ScreenCorners();
  ExpectNear(ca[1], {20, 1920 - 5}, "A upper-left");
  ExpectNear(ca[3], {1080 - 40, 1920 - 55}, "A lower-right");
  const auto cb = b.Get<UiRect>()->ScreenCorners();
  ExpectNear(cb[1], {20, 1920 - 65}, "B upper-left");
  ExpectNear(cb[3], {1040, 1920 - 95}, "B lower-right");
}

}  // namespace
}  // namespace ql::test
