/*
 * Draws one coloured or textured rectangle in the object's local space, as a plain quad, a
 * nine-slice grid or a partial fill. The draw call first works out the tinted colour and the
 * texture, falling back to a white texel when no sprite texture is usable, and then branches on
 * the image type. Texture selection has to come before geometry, because the shape calls name no
 * texture themselves. Local y runs up while picture rows run down, so the vertical UV ends are
 * swapped before use.
 */
#include "engine/ui/ui_image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/ui/ui_draw_context.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace ql {

void UiImage::DeclareFields(FieldList<UiImage>& f) {
  f.Inherit<UiGraphic>()
      .Add("sprite", &UiImage::sprite)
      // "type" names the component in data files, so the image type goes by another name.
      .Add("imageType", &UiImage::type)
      .Add("fillMethod", &UiImage::fillMethod)
      .Add("fillOrigin", &UiImage::fillOrigin)
      .Add("fillClockwise", &UiImage::fillClockwise)
      .Add("fillAmount", &UiImage::fillAmount)
      .Range(0, 1);
}

void UiImage::SetFillAmount(float amount) { fillAmount = std::clamp(amount, 0.0f, 1.0f); }

namespace {
Color Tinted(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Cuts the rectangle with four x and four y lines into a 3 by 3 grid, and cuts the picture at
// matching UV lines. Corner cells take the margin size on both axes, while the middle row and
// column absorb the rest of the size.
void DrawSliced(UiDrawContext& ctx, Vec2 min, Vec2 max, const Sprite& sprite, const Color& color) {
  // Margins in canvas units (one per sprite pixel), shrunk when the rectangle is smaller.
  Vec2 lo(sprite.border.x, sprite.border.y), hi(sprite.border.z, sprite.border.w);
  const Vec2 size = max - min;
  for (int axis = 0; axis < 2; ++axis) {
    const float sum = lo[axis] + hi[axis];
    if (sum > size[axis] && sum > 0) {
      // Both margins shrink by the same factor, so they meet without overlapping. Margins of 30
      // and 10 in a width of 20 give k = 0.5, hence 15 and 5, and the middle column vanishes.
      const float k = std::max(size[axis], 0.0f) / sum;
      lo[axis] *= k;
      hi[axis] *= k;
    }
  }
  // At least one pixel per axis, because the UV cuts below divide by this.
  const Vec2 px = glm::max(sprite.pixelSize, Vec2(1));
  const Vec2 uvSpan = sprite.uvMax - sprite.uvMin;
  // UV y runs down the picture while local y runs up: the bottom margin is near uvMax.y.
  const float xs[4] = {min.x, min.x + lo.x, max.x - hi.x, max.x};
  const float ys[4] = {min.y, min.y + lo.y, max.y - hi.y, max.y};
  // The UV cuts use the sprite's own border, not the shrunk margins, so a squeezed corner still
  // shows its whole corner picture, only smaller.
  const float us[4] = {sprite.uvMin.x, sprite.uvMin.x + sprite.border.x / px.x * uvSpan.x,
                       sprite.uvMax.x - sprite.border.z / px.x * uvSpan.x, sprite.uvMax.x};
  const float vs[4] = {sprite.uvMax.y, sprite.uvMax.y - sprite.border.y / px.y * uvSpan.y,
                       sprite.uvMin.y + sprite.border.w / px.y * uvSpan.y, sprite.uvMin.y};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      // Skips cells without area, such as the middle ones after the margins were shrunk or an edge
      // whose border is 0.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      ctx.ImageRect(Vec2(xs[i], ys[j]), Vec2(xs[i + 1], ys[j + 1]), Vec2(us[i], vs[j]), Vec2(us[i + 1], vs[j + 1]), color);
    }
  }
}
}  // namespace

void UiImage::UiDraw(UiDrawContext& ctx) {
  const auto rect = UiLocalRect(Object());
  Vec2 min = rect[0], max = rect[1];
  const Color c = Tinted(color, widgetTint);
  if (c.a <= 0 || ctx.Alpha() <= 0) return;
  const ImVec2 white = ctx.WhiteUv();
  Vec2 uvMin(white.x, white.y), uvMax = uvMin;
  Sprite* s = sprite.get();
  if (s) {
    // Must run before textureId is read. A sprite that still has no texture afterwards is treated
    // as no sprite, so a sliced image then becomes a plain solid rectangle.
    ctx.Ui().ResolveSprite(*s);
    if (s->textureId > 0) {
      ctx.SetTexture(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(s->textureId)));
      // Local y up, picture rows down.
      uvMin = Vec2(s->uvMin.x, s->uvMax.y);
      uvMax = Vec2(s->uvMax.x, s->uvMin.y);
    } else {
      s = nullptr;
    }
  }
  if (!s) ctx.SetTexture(ctx.WhiteTexture());

  if (type == ImageType::Sliced && s) {
    DrawSliced(ctx, min, max, *s, c);
    return;
  }
  if (type != ImageType::Filled) {
    ctx.ImageRect(min, max, uvMin, uvMax, c);
    return;
  }
  // Clamped again because fillAmount is a public field and can be set without SetFillAmount.
  // Returning at 0 also keeps the radial branch from dividing by a zero sweep.
  const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
  if (amount <= 0) return;
  auto uvAt = [&](Vec2 p) {
    // The floor avoids a division by zero when the rectangle has no width or height.
    const Vec2 t = (p - min) / glm::max(max - min, Vec2(1e-6f));
    return uvMin + (uvMax - uvMin) * t;
  };
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
    // Right and Top both mean the high end of whichever axis is filled; the other origins fill
    // from the low end. A width of 100 at amount 0.25 keeps 25 units beside the chosen end.
    const bool fromEnd = fillOrigin == FillOrigin::Right || fillOrigin == FillOrigin::Top;
    const float length = (max[axis] - min[axis]) * amount;
    if (fromEnd) {
      min[axis] = max[axis] - length;
    } else {
      max[axis] = min[axis] + length;
    }
    ctx.ImageRect(min, max, uvAt(min), uvAt(max), c);
    return;
  }
  // Radial: a fan from the centre through the rectangle's border, with the corners as
  // extra points so that every edge between two points lies on the border.
  constexpr float kPi = std::numbers::pi_v<float>;
  const Vec2 centre = (min + max) * 0.5f;
  const Vec2 half = glm::max((max - min) * 0.5f, Vec2(1e-6f));
  float start = fillOrigin == FillOrigin::Top ? kPi / 2 : fillOrigin == FillOrigin::Right ? 0
                : fillOrigin == FillOrigin::Bottom ? -kPi / 2 : kPi;
  // Angles grow anticlockwise because local y runs up, so a clockwise fill needs a negative sweep.
  const float sweep = amount * 2 * kPi * (fillClockwise ? -1.0f : 1.0f);
  auto borderPoint = [&](float angle) {
    const Vec2 d(std::cos(angle), std::sin(angle));
    const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
    const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
    return centre + d * std::min(tx, ty);
  };
  std::vector<float> angles{start};
  const float cornerAngle = std::atan2(half.y, half.x);
  const float corners[4] = {cornerAngle, kPi - cornerAngle, kPi + cornerAngle, 2 * kPi - cornerAngle};
  // Corners crossed by the sweep, in sweep order.
  std::vector<float> crossed;
  for (int turn = -1; turn <= 1; ++turn) {
    for (float corner : corners) {
      const float a = corner + turn * 2 * kPi;
      // Position of the corner within the sweep as a fraction, valid for either direction because
      // the signs cancel. Starting at 90 degrees and sweeping -180, the corner at 45 gives -45 /
      // -180 = 0.25 and is kept. The strict bounds leave out corners that coincide with the start
      // or end point, which are added separately.
      const float rel = (a - start) / sweep;
      if (rel > 0 && rel < 1) crossed.push_back(a);
    }
  }
  std::sort(crossed.begin(), crossed.end(), [&](float a, float b) { return (a - start) / sweep < (b - start) / sweep; });
  angles.insert(angles.end(), crossed.begin(), crossed.end());
  angles.push_back(start + sweep);
  std::vector<Vec2> points, uvs;
  for (float a : angles) {
    points.push_back(borderPoint(a));
    uvs.push_back(uvAt(points.back()));
  }
  ctx.Fan(centre, uvAt(centre), points.data(), uvs.data(), static_cast<int>(points.size()), c);
}

}  // namespace ql
