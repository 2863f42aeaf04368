/*
 * Writes solid rectangles, textured quads, triangle fans and laid-out text into the current ImGui
 * draw list, in the object's local space. Vertex colours all pass through Pack, which applies the
 * group alpha. ImageRect and Fan draw with whatever texture is current, so a caller selects it
 * with SetTexture first, as Text does. list_ starts null and must be set before anything is drawn.
 */
#include "engine/ui/ui_draw_context.h"

#include <algorithm>

#include "engine/ui/font_library.h"
#include "engine/ui/text_layout.h"

namespace ql {

// Rounds to the nearest byte: 0.78 gives 198.9 + 0.5, stored as 199. Group alpha multiplies before
// clamping, so alpha 0.5 in a group at 0.5 becomes 64.
ImU32 UiDrawContext::Pack(const Color& c) const {
  auto byte = [](float v) { return static_cast<ImU32>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha_));
}

// Replaces the top of the texture stack, so its depth stays constant. texture_ has to mirror that
// top entry, or the early return would keep the wrong texture.
void UiDrawContext::SetTexture(ImTextureID texture) {
  if (texture == texture_) return;
  list_->PopTextureID();
  list_->PushTextureID(texture);
  texture_ = texture;
}

ImVec2 UiDrawContext::WhiteUv() const { return fonts_.Atlas().TexUvWhitePixel; }

void UiDrawContext::FillRect(Vec2 min, Vec2 max, const Color& color) {
  // The atlas holds a white pixel, so solid rectangles share the font texture and can batch with
  // text.
  SetTexture(WhiteTexture());
  const ImVec2 uv = WhiteUv();
  list_->PrimReserve(6, 4);
  list_->PrimRectUV(ImVec2(min.x, min.y), ImVec2(max.x, max.y), uv, uv, Pack(color));
}

void UiDrawContext::ImageRect(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const Color& color) {
  list_->PrimReserve(6, 4);
  list_->PrimRectUV(ImVec2(min.x, min.y), ImVec2(max.x, max.y), ImVec2(uvMin.x, uvMin.y), ImVec2(uvMax.x, uvMax.y),
                    Pack(color));
}

// Four points give 3 triangles: 9 indices and 5 vertices, centre included. The last point is not
// joined to the first, so a closed shape repeats its first point at the end.
void UiDrawContext::Fan(Vec2 centre, Vec2 uvCentre, const Vec2* points, const Vec2* uvs, int count, const Color& color) {
  if (count < 2) return;
  const ImU32 col = Pack(color);
  list_->PrimReserve((count - 1) * 3, count + 1);
  // Read before the vertices are written, because PrimWriteVtx advances this counter.
  const ImDrawIdx base = static_cast<ImDrawIdx>(list_->_VtxCurrentIdx);
  list_->PrimWriteVtx(ImVec2(centre.x, centre.y), ImVec2(uvCentre.x, uvCentre.y), col);
  for (int i = 0; i < count; ++i) list_->PrimWriteVtx(ImVec2(points[i].x, points[i].y), ImVec2(uvs[i].x, uvs[i].y), col);
  for (int i = 0; i + 1 < count; ++i) {
    list_->PrimWriteIdx(base);
    list_->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + i));
    list_->PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 + i));
  }
}

void UiDrawContext::Text(const TextLayoutResult& layout, Vec2 topLeft, const Color& base, bool oneColour) {
  if (layout.glyphs.empty()) return;
  SetTexture(nullptr);
  for (const LaidGlyph& g : layout.glyphs) {
    // The face is chosen for the size in screen pixels, then scale brings its metrics back to
    // local units: size 32 with a 64-pixel face gives 0.5.
    const ImFont& face = fonts_.FaceFor(g.size * pixelScale_);
    // Codepoints above 16 bits are drawn as the replacement character U+FFFD.
    const ImFontGlyph* glyph = face.FindGlyph(static_cast<ImWchar>(g.codepoint > 0xFFFF ? 0xFFFD : g.codepoint));
    if (!glyph || !glyph->Visible) continue;
    const float scale = g.size / face.FontSize;
    const float x0 = topLeft.x + g.x + glyph->X0 * scale;
    const float x1 = topLeft.x + g.x + glyph->X1 * scale;
    // Box space runs down and local space runs up, hence the subtraction. V1 is paired with
    // yBottom below to keep the glyph upright.
    const float yTop = topLeft.y - (g.top + glyph->Y0 * scale);
    const float yBottom = topLeft.y - (g.top + glyph->Y1 * scale);
    Color c = base;
    // Markup replaces the colour but still takes the base alpha, so it fades with the label.
    if (g.ownColor && !oneColour) c = {g.color.r, g.color.g, g.color.b, g.color.a * base.a};
    ImageRect(Vec2(x0, yBottom), Vec2(x1, yTop), Vec2(glyph->U0, glyph->V1), Vec2(glyph->U1, glyph->V0), c);
  }
}

}  // namespace ql
