// UiRect: the rectangle of an interface object inside its parent's rectangle. Anchors are
// fractions of the parent rectangle (0 = left/bottom, 1 = right/top); the pivot is the
// fraction of this rectangle that sits at the object's transform position; the anchored
// position is the pivot's offset from the anchor reference point; the size delta is what
// the rectangle adds to the anchor box. Units are canvas units (reference pixels).
//
// The transform's local position holds the pivot (relative to the parent's pivot). Setting
// the anchored position moves the transform at once; moving the transform (a tween) is
// taken into the anchored position at the next layout, so both stay in step. A rectangle
// takes its place when it wakes, so a component woken after it on the same object (a text
// sent to a random spot) moves it from there, and the first layout keeps that move.
// Sizes are computed on demand from the parents (cost: a walk to the canvas).
#pragma once

#include <array>

#include "engine/ui/ui_component.h"

namespace ql {

class UiRect : public UiComponent {
 public:
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 anchoredPosition{0};
  Vec2 sizeDelta{100};

  static void DeclareFields(FieldList<UiRect>& f);

  Vec2 AnchoredPosition() const;
  void SetAnchoredPosition(Vec2 position);
  void SetAnchors(Vec2 min, Vec2 max) { anchorMin = min, anchorMax = max; }
  // The rectangle's size in its own units.
  Vec2 Size() const;
  float Width() const { return Size().x; }
  float Height() const { return Size().y; }
  // Sets the size (changes the size delta so that the anchor box plus it gives the size).
  void SetSize(Vec2 size);
  void SetHeight(float height) { SetSize({Size().x, height}); }
  void SetWidth(float width) { SetSize({width, Size().y}); }
  // Corner offsets from the anchor box: lower-left and upper-right.
  Vec2 OffsetMin() const;
  Vec2 OffsetMax() const;
  void SetOffsetMin(Vec2 offset);
  void SetOffsetMax(Vec2 offset);

  // Local rectangle, pivot at the origin: {min, max}.
  std::array<Vec2, 2> LocalRect() const;
  // Corners on screen in pixels (origin bottom-left): lower-left, upper-left, upper-right,
  // lower-right. Valid after a layout.
  std::array<Vec2, 4> ScreenCorners() const;

  void UiLayout(UiSystem&) override;
  void OnEnable() override;

 private:
  void SyncFromTransform() const;
  // Where the anchored position counts from; ui (when given) has the laid-out parent rects.
  Vec2 AnchorReference(const UiSystem* ui) const;

  mutable Vec2 writtenLocal_{0};
  mutable Vec2 anchorRef_{0};
  mutable bool synced_ = false;
};

// Rectangle size and pivot of any object under a canvas: its UiRect's, or the parent's
// rectangle for objects without one (they stretch over it).
Vec2 UiRectSize(const SceneObject& object);
Vec2 UiRectPivot(const SceneObject& object);
std::array<Vec2, 2> UiLocalRect(const SceneObject& object);

}  // namespace ql
