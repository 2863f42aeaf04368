// PaletteObject: one authored colour set for the level's shared materials (platforms, bot
// clothes, sticks, walls, water) and the fog. Used when no zoning is available.
#pragma once

#include <string>

#include "engine/core/fields.h"
#include "engine/core/math.h"

namespace ql {

struct PaletteObject {
  std::string name;
  Color platform1Color{1, 1, 1, 1};
  Color platform2Color{1, 1, 1, 1};
  Color wallColor{1, 1, 1, 1};
  Color cowboy1Color{1, 1, 1, 1};
  Color cowboy2Color{1, 1, 1, 1};
  Color stickColor{1, 1, 1, 1};
  Color waterColor{1, 1, 1, 1};
  Color forColor{1, 1, 1, 1};  // the fog's colour
  bool waterWithTexture = true;

  static void DeclareFields(FieldList<PaletteObject>& f) {
    f.Add("name", &PaletteObject::name)
        .Add("platform1Color", &PaletteObject::platform1Color)
        .Add("platform2Color", &PaletteObject::platform2Color)
        .Add("wallColor", &PaletteObject::wallColor)
        .Add("cowboy1Color", &PaletteObject::cowboy1Color)
        .Add("cowboy2Color", &PaletteObject::cowboy2Color)
        .Add("stickColor", &PaletteObject::stickColor)
        .Add("waterColor", &PaletteObject::waterColor)
        .Add("forColor", &PaletteObject::forColor)
        .Add("waterWithTexture", &PaletteObject::waterWithTexture);
  }
};

}  // namespace ql
