/*
 * Returns an interface rectangle to a neutral layout by overwriting its offsets, position, pivot,
 * rotation and size delta; anchors are not assigned here.
 */
#include "game/tech/rect_transform_extended.h"

namespace ql::KestrelPackages::Tech::UI {

void RectTransformExtended::Reset(UiRect& rect) {
  rect.SetOffsetMin(Vec2(0));
  rect.SetOffsetMax(Vec2(0));
  rect.GetTransform().SetLocalPosition(Vec3(0));
  rect.SetAnchoredPosition(Vec2(0));
  rect.pivot = Vec2(0.5f);
  rect.GetTransform().SetLocalRotation(Quat(1, 0, 0, 0));
  rect.sizeDelta = Vec2(0);
}

}  // namespace ql::KestrelPackages::Tech::UI
