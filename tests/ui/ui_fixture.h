// A world with the interface service and helpers to build canvases in code.
#pragma once

#include <gtest/gtest.h>

#include "engine/ui/canvas_scaler.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace ql::test {

// Gives each test its own world with a UI service, and builds canvases, rectangles and images in
// it from code. Canvas makes a root, Rect hangs children under it, and Image builds on Rect. None
// of the helpers runs a layout, so a test calls ui.Layout() before it reads screen corners.
class UiTest : public ::testing::Test {
 protected:
  World world;
  // Must stay declared after world, since members initialise in declaration order and this one
  // uses it.
  UiSystem& ui = world.AddService(std::make_unique<UiSystem>(world));

  void SetUp() override { ui.SetScreenSize(1080, 1920); }

  // A match of 1 scales by window height, 0 by width.
  SceneObject& Canvas(const std::string& name, int order = 0, float match = 1,
                      CanvasScaleMode mode = CanvasScaleMode::ScaleWithScreenSize) {
    SceneObject& o = world.CreateObject(name);
    o.AddComponent<UiCanvas>().sortingOrder = order;
    auto& scaler = o.AddComponent<CanvasScaler>();
    scaler.mode = mode;
    scaler.matchWidthOrHeight = match;
    return o;
  }

  // A child rectangle: anchors, pivot, anchored position and size delta.
  SceneObject& Rect(SceneObject& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 size = Vec2(0),
                    Vec2 position = Vec2(0), Vec2 pivot = Vec2(0.5f)) {
    SceneObject& o = world.CreateObject(name, &parent);
    auto& r = o.AddComponent<UiRect>();
    r.SetAnchors(anchorMin, anchorMax);
    // Added to the anchor span: anchors 0.2 to 0.8 with zero size cover 648 of 1080 units.
    r.sizeDelta = size;
    r.anchoredPosition = position;
    r.pivot = pivot;
    return o;
  }

  SceneObject& Image(SceneObject& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 size = Vec2(0),
                     Vec2 position = Vec2(0)) {
    SceneObject& o = Rect(parent, name, anchorMin, anchorMax, size, position);
    o.AddComponent<UiImage>();
    return o;
  }

  void Tap(Vec2 p) {
    ui.PointerDown(1, p);
    ui.PointerUp(1, p);
    ui.DispatchEvents();
  }
};

// Checks each axis separately without stopping the test, so one call can report both.
inline void ExpectNear(Vec2 actual, Vec2 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
  EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

}  // namespace ql::test
