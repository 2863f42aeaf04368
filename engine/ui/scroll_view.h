// ScrollView: a viewport (its own rectangle unless set) that shows part of a taller content
// rectangle (a child of the viewport) and clips what lies outside. Dragging moves the
// content (a press that moves more than a few pixels on a button inside is taken over by
// the scroll view), the wheel scrolls it, a released drag coasts to a stop. User scrolling
// keeps the content inside the viewport: its top at the viewport's top at most, its bottom
// at the viewport's bottom at least. Code may place the content freely.
#pragma once

#include "engine/ui/ui_rect.h"

namespace ql {

class ScrollView : public UiWidget {
 public:
  Ref<UiRect> content;
  Ref<UiRect> viewport;
  float wheelStep = 60;  // canvas units per wheel notch
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second

  static void DeclareFields(FieldList<ScrollView>& f);

  // 1 with the content's top at the viewport's top, 0 with its bottom at the bottom.
  float VerticalPosition() const;
  void SetVerticalPosition(float position);
  // Moves the content by dy canvas units (positive: content up), kept inside the viewport.
  void ScrollBy(float dy);
  // Ends a coast after a released drag (code that places the content wants it to stay).
  void StopMovement() { velocity_ = 0; }
  UiRect* Viewport() const;

  bool UiTakesDrag() const override { return false; }
  bool UiTakesWheel() const override { return true; }
  void UiBeginDrag(UiSystem&, const UiPointerEvent&) override;
  void UiDrag(UiSystem&, const UiPointerEvent&) override;
  void UiEndDrag(UiSystem&, const UiPointerEvent&) override;
  void UiWheel(UiSystem&, float notches) override;
  void Update() override;

 private:
  // Content's top and bottom beyond the viewport's: how far it may move each way.
  bool Extents(float& overTop, float& underBottom, float& contentHeight, float& viewHeight) const;
  float ScreenToViewportDy(Vec2 screenDelta) const;

  float velocity_ = 0;  // canvas units per second
  bool dragging_ = false;
};

}  // namespace ql
