// UiDrawContext: what a component sees while the interface is drawn. Components emit
// geometry in their local rectangle space; the service moves it to the screen with the
// object's transform afterwards (so rotated and scaled elements draw correctly).
#pragma once

#include <imgui.h>

#include "engine/core/math.h"

namespace ql {

class FontLibrary;
class UiSystem;
struct TextLayoutResult;

class UiDrawContext {
 public:
  UiDrawContext(UiSystem& ui, FontLibrary& fonts) : ui_(ui), fonts_(fonts) {}

  UiSystem& Ui() const { return ui_; }
  FontLibrary& Fonts() const { return fonts_; }
  ImDrawList* List() const { return list_; }
  // Alpha of the enclosing fading groups.
  float Alpha() const { return alpha_; }
  // Screen pixels per local unit of the current object (its uniform world scale).
  float PixelScale() const { return pixelScale_; }

  ImU32 Pack(const Color& color) const;
  void SetTexture(ImTextureID texture);
  ImTextureID WhiteTexture() const { return nullptr; }
  ImVec2 WhiteUv() const;

  // Quads and fans in local space.
  void FillRect(Vec2 min, Vec2 max, const Color& color);
  void ImageRect(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const Color& color);
  // A triangle fan around a centre through points (closed as given).
  void Fan(Vec2 centre, Vec2 uvCentre, const Vec2* points, const Vec2* uvs, int count, const Color& color);
  // Text laid out in box space, with the box's top-left corner at topLeft (local space).
  // Characters without a colour of their own take the base colour; the others keep theirs
  // with the base alpha.
  // With oneColour the glyphs' own colours (markup) are ignored: for shadows.
  void Text(const TextLayoutResult& layout, Vec2 topLeft, const Color& base, bool oneColour = false);

 private:
  friend class UiSystem;
  UiSystem& ui_;
  FontLibrary& fonts_;
  ImDrawList* list_ = nullptr;
  ImTextureID texture_ = nullptr;
  float alpha_ = 1;
  float pixelScale_ = 1;
};

}  // namespace ql
