// Sprite: a picture for images, read from data ({"image": "ui/button.png", "rect": [x, y,
// w, h], "border": [left, bottom, right, top]}, pixels). The rectangle defaults to the whole
// picture; the border gives the nine-slice margins, drawn at one canvas unit per pixel.
// Pixels are loaded by the GL overlay renderer only; headless runs never decode them.
#pragma once

#include <memory>
#include <string>

#include "engine/core/fields.h"

namespace ql {

struct Sprite {
  std::string image;  // path under the data folder
  Vec4 rect{0};       // x, y (from the top-left), width, height in pixels; zero: whole image
  Vec4 border{0};     // left, bottom, right, top in pixels

  static void DeclareFields(FieldList<Sprite>& f) {
    f.Add("image", &Sprite::image).Picture().Add("rect", &Sprite::rect).Add("border", &Sprite::border);
  }

  // Set by the interface service when the sprite is first drawn.
  int textureId = 0;
  Vec2 uvMin{0}, uvMax{1};
  Vec2 pixelSize{0};
  bool resolved = false;
};

}  // namespace ql
