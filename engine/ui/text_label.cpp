/*
 * Turns a label's text into placed glyphs inside its rectangle and draws them, with an optional
 * shadow. UiPrepare and UiDraw both go through Layout, which keeps its last result and redoes the
 * work only when an input it compares has changed. BuildStyled is the step a subclass replaces to
 * feed in parsed markup. UiPrepare has to run before the atlas is prepared for the frame, since it
 * notes the pixel sizes that drawing will need.
 */
#include "engine/ui/text_label.h"

#include <functional>

#include "engine/ui/font_library.h"
#include "engine/ui/ui_draw_context.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace ql {

void TextLabel::DeclareFields(FieldList<TextLabel>& f) {
  f.Inherit<UiGraphic>()
      .Add("text", &TextLabel::text)
      .Add("fontSize", &TextLabel::fontSize)
      .Range(1, 1000)
      .Add("align", &TextLabel::align)
      .Add("verticalAlign", &TextLabel::verticalAlign)
      .Add("wrap", &TextLabel::wrap)
      .Add("lineSpacing", &TextLabel::lineSpacing)
      .Range(0, 100)
      .Add("bestFit", &TextLabel::bestFit)
      .Add("bestFitMin", &TextLabel::bestFitMin)
      .Range(1, 1000)
      .Add("bestFitMax", &TextLabel::bestFitMax)
      .Range(1, 1000)
      .Add("shadowColor", &TextLabel::shadowColor)
      .Add("shadowOffset", &TextLabel::shadowOffset);
}

// The fallback is a single instance shared by all labels that lack the service, built on the first
// such call.
FontLibrary* TextLabel::Fonts() const {
  if (auto* ui = GetWorld().Service<UiSystem>()) return &ui->Fonts();
  // Without the interface service (a test of one component) labels still measure text.
  static FontLibrary fallback;
  return &fallback;
}

void TextLabel::BuildStyled(std::vector<StyledChar>& out) const {
  for (char32_t c : DecodeUtf8(text)) out.push_back({c, 1, color, false, -1});
}

const TextLayoutResult& TextLabel::Layout() {
  const Vec2 box = UiRectSize(Object());
  std::size_t h = std::hash<float>()(lineSpacing);
  h = h * 31 + static_cast<std::size_t>(align) * 7 + static_cast<std::size_t>(verticalAlign) * 3 + (wrap ? 1 : 0);
  // The best-fit bounds count only while bestFit is on, so editing them while it is off keeps the
  // cached layout.
  h = h * 31 + (bestFit ? std::hash<float>()(bestFitMin) * 13 + std::hash<float>()(bestFitMax) : 0);
  const unsigned settings = static_cast<unsigned>(h);
  if (hasLayout_ && layoutText_ == text && layoutBox_ == box && layoutSize_ == fontSize && layoutSettings_ == settings) {
    return layout_;
  }
  std::vector<StyledChar> styled;
  BuildStyled(styled);
  TextLayoutOptions options;
  options.box = box;
  options.fontSize = fontSize;
  options.align = align;
  options.verticalAlign = verticalAlign;
  options.wrap = wrap;
  options.lineSpacing = lineSpacing;
  FontLibrary& fonts = *Fonts();
  // Only the options take the fitted size; layoutSize_ below stores the fontSize field, because
  // that is what the next call compares.
  if (bestFit) options.fontSize = BestFitSize(styled, options, bestFitMin, bestFitMax, fonts);
  layout_ = LayOutText(styled, options, fonts);
  layoutText_ = text;
  layoutBox_ = box;
  layoutSize_ = fontSize;
  layoutSettings_ = settings;
  hasLayout_ = true;
  return layout_;
}

Vec2 TextLabel::ScreenToBox(Vec2 screenPoint) const {
  const Vec3 local = GetTransform().InverseTransformPoint(Vec3(screenPoint, 0));
  const auto rect = UiLocalRect(Object());
  // Flips y, so the result runs right and down from the top-left corner: with a rectangle from
  // (-50, -20) to (50, 20), local (-40, 15) becomes (10, 5).
  return Vec2(local.x - rect[0].x, rect[1].y - local.y);
}

void TextLabel::UiPrepare(UiDrawContext& ctx) {
  const TextLayoutResult& layout = Layout();
  float last = -1;
  for (const LaidGlyph& g : layout.glyphs) {
    // Skips runs of equal size; a size that returns later is noted again, which the set of noted
    // sizes absorbs.
    if (g.size == last) continue;
    last = g.size;
    ctx.Fonts().NoteDrawSize(g.size * ctx.PixelScale());
  }
}

void TextLabel::UiDraw(UiDrawContext& ctx) {
  const Color base{color.r * widgetTint.r, color.g * widgetTint.g, color.b * widgetTint.b, color.a * widgetTint.a};
  if (base.a <= 0 || ctx.Alpha() <= 0) return;
  const auto rect = UiLocalRect(Object());
  const Vec2 topLeft(rect[0].x, rect[1].y);
  if (shadowColor.a > 0) {
    // The shadow fades with the text, and ignores the markup's colours.
    const Color shadow{shadowColor.r, shadowColor.g, shadowColor.b, shadowColor.a * base.a};
    // Drawn before the text so that the text covers it.
    ctx.Text(Layout(), topLeft + shadowOffset, shadow, true);
  }
  ctx.Text(Layout(), topLeft, base);
}

}  // namespace ql
