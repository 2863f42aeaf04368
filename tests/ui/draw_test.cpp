/*
 * Builds small interfaces and checks the vertices that the UI system hands to ImGui. Drawn reduces
 * the first draw list to its bounds, vertex count and alpha, so a test can compare a picture with
 * a few numbers. The bounds are in window pixels with y pointing down, while the elements are
 * placed with y pointing up.
 */
#include <imgui.h>

#include "engine/ui/progress_bar.h"
#include "engine/ui/text_label.h"
#include "tests/ui/ui_fixture.h"

namespace ql::test {
namespace {

// The bounds start inside out so that the first vertex sets both corners. With nothing drawn they
// stay that way, alpha stays -1 and vertices 0.
struct Quad {
  Vec2 min{1e9f}, max{-1e9f};
  int alpha = -1;
  int vertices = 0;
};

// Bounds and alpha of the vertices of the first draw list (the only canvas).
Quad Drawn(const ImDrawData& data) {
  Quad q;
  if (data.CmdListsCount == 0) return q;
  const ImDrawList& list = *data.CmdLists[0];
  q.vertices = list.VtxBuffer.Size;
  for (const ImDrawVert& v : list.VtxBuffer) {
    q.min = glm::min(q.min, Vec2(v.pos.x, v.pos.y));
    q.max = glm::max(q.max, Vec2(v.pos.x, v.pos.y));
    // The last vertex wins, so the alpha means something only when the whole list shares one.
    q.alpha = static_cast<int>((v.col >> IM_COL32_A_SHIFT) & 0xFF);
  }
  return q;
}

TEST_F(UiTest, ImagesDrawInWindowPixelsWithGroupAlphaCascading) {
  ui.SetScreenSize(540, 960);
  SceneObject& canvas = Canvas("Canvas");
  SceneObject& panel = Rect(canvas, "Panel", {0, 0}, {1, 1});
  panel.AddComponent<FadeGroup>().alpha = 0.5f;
  SceneObject& inner = Rect(panel, "Inner", {0, 0}, {1, 1});
  inner.AddComponent<FadeGroup>().alpha = 0.5f;
  // 200x100 units at the top-left corner: at scale 0.5 it is 100x50 window pixels.
  SceneObject& image = Image(inner, "Image", {0, 1}, {0, 1}, {200, 100}, {100, -50});
  image.Get<UiImage>()->color = {1, 0, 0, 0.8f};

  Quad q = Drawn(ui.BuildDrawData());
  EXPECT_EQ(q.vertices, 4);
  ExpectNear(q.min, {0, 0}, "window top-left");
  ExpectNear(q.max, {100, 50}, "window bottom-right");
  EXPECT_EQ(q.alpha, 51) << "0.8 x 0.5 x 0.5";

  inner.SetActive(false);
  EXPECT_EQ(Drawn(ui.BuildDrawData()).vertices, 0) << "an inactive parent hides its children";
  inner.SetActive(true);
  // With the inner group off only the panel's 0.5 applies: 255 x 0.8 x 0.5 = 102.
  inner.Get<FadeGroup>()->SetEnabled(false);
  EXPECT_EQ(Drawn(ui.BuildDrawData()).alpha, 102) << "a disabled group has no effect";
}

TEST_F(UiTest, FilledImagesAndProgressBarsDrawTheirFraction) {
  SceneObject& canvas = Canvas("Canvas", 0, 1, CanvasScaleMode::ConstantPixelSize);
  SceneObject& object = Image(canvas, "Fill", {0, 1}, {0, 1}, {400, 100}, {200, -50});
  auto& image = *object.Get<UiImage>();
  image.type = ImageType::Filled;
  auto& bar = object.AddComponent<ProgressBar>();
  bar.fillImage = &image;
  bar.SetValue(25);
  Quad q = Drawn(ui.BuildDrawData());
  // The value 25 out of 100 fills a quarter of the 400 units, with the left edge fixed.
  ExpectNear(q.max, {100, 100}, "a quarter of the width");
  bar.SetValue(250);  // clamped
  EXPECT_FLOAT_EQ(bar.Value(), 100);
  // The sweep turns about the image's centre at (200, 50), so a quarter from the top covers x 200
  // to 400 and y 0 to 50.
  image.fillMethod = FillMethod::Radial;
  image.fillOrigin = FillOrigin::Top;
  bar.SetValue(25);
  // Clockwise from the top, a quarter: the top-right quadrant only.
  q = Drawn(ui.BuildDrawData());
  ExpectNear(q.min, {200, 0}, "radial quarter top-left");
  ExpectNear(q.max, {400, 50}, "radial quarter bottom-right");
}

TEST_F(UiTest, TextIsDrawnFromFacesBakedNearItsPixelSize) {
  SceneObject& canvas = Canvas("Canvas");
  auto& label = Rect(canvas, "Label", {0, 0}, {1, 1}).AddComponent<TextLabel>();
  label.fontSize = 50;
  label.text = "令人惊叹！ Level 7";
  for (int width : {540, 1080}) {
    // Keeping the 16:9 shape makes the scale width / 1080, so the 50-unit text is 25 and then 50
    // pixels high.
    ui.SetScreenSize(width, width * 16 / 9);
    const ImDrawData& data = ui.BuildDrawData();
    ASSERT_GT(data.TotalVtxCount, 0);
    const float pixels = 50.0f * width / 1080;
    EXPECT_EQ(ui.Fonts().FaceFor(pixels).FontSize, FontLibrary::BucketFor(pixels)) << width;
    // The baked size may be larger than needed by less than a quarter, but not smaller, so glyphs
    // are not enlarged.
    EXPECT_GE(FontLibrary::BucketFor(pixels), pixels);
    EXPECT_LT(FontLibrary::BucketFor(pixels), pixels * 1.25f) << "sampled close to 1:1";
  }
  // Without a font that has Chinese glyphs this part is skipped. The lookup without fallback
  // returns null for a missing glyph instead of a substitute.
  if (ui.Fonts().HasChineseGlyphs()) {
    const ImFontGlyph* glyph = ui.Fonts().Metrics().FindGlyphNoFallback(0x4EE4);  // 令
    ASSERT_NE(glyph, nullptr);
    EXPECT_TRUE(glyph->Visible);
  }
}

}  // namespace
}  // namespace ql::test
