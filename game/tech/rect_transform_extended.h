// RectTransformExtended: helpers on interface rectangles.
#pragma once

#include "engine/ui/ui_rect.h"

namespace ql::KestrelPackages::Tech::UI {

class RectTransformExtended {
 public:
  // Makes the rectangle fill its anchor box exactly: no corner offsets, no position, pivot
  // at the centre, no rotation, no size delta.
  static void Reset(UiRect& rect);
};

}  // namespace ql::KestrelPackages::Tech::UI
