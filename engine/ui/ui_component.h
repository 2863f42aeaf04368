// UiComponent: the base of every interface component. The interface service (UiSystem)
// walks each canvas's hierarchy and calls these hooks: layout (top-down, before drawing and
// hit tests), drawing (into an ImGui draw list, in local rectangle units) and pointer input.
// UiWidget adds the interactable switch that fading groups can override.
#pragma once

#include <cstdint>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace ql {

class UiSystem;
class UiDrawContext;

// A pointer event in screen pixels (origin bottom-left, y up).
struct UiPointerEvent {
  std::int64_t pointerId = 0;
  Vec2 position{0};
  Vec2 pressPosition{0};
  Vec2 delta{0};  // since the previous event of this pointer
};

class UiComponent : public Component {
 public:
  // Drives rectangles of this object or its children. Runs before children are visited.
  virtual void UiLayout(UiSystem&) {}
  // Runs before drawing, before the font atlas is (re)built: text is laid out here.
  virtual void UiPrepare(UiDrawContext&) {}
  // Emits geometry in the object's local rectangle space (y up, pivot at the origin).
  virtual void UiDraw(UiDrawContext&) {}
  // Whether a point inside this object's rectangle hits it (graphics with a hit flag).
  virtual bool UiIsHitTarget() const { return false; }

  // Pointer handling. A press goes to the nearest object (the hit one or an ancestor) that
  // has a component taking presses.
  virtual bool UiTakesPress() const { return false; }
  // Components that follow the pointer from the press on (sliders) instead of handing long
  // moves to a scroll view.
  virtual bool UiTakesDrag() const { return false; }
  virtual bool UiTakesWheel() const { return false; }
  virtual void UiPointerDown(UiSystem&, const UiPointerEvent&) {}
  virtual void UiPointerUp(UiSystem&, const UiPointerEvent&) {}
  virtual void UiClick(UiSystem&, const UiPointerEvent&) {}
  virtual void UiPressCancelled(UiSystem&) {}
  virtual void UiBeginDrag(UiSystem&, const UiPointerEvent&) {}
  virtual void UiDrag(UiSystem&, const UiPointerEvent&) {}
  virtual void UiEndDrag(UiSystem&, const UiPointerEvent&) {}
  virtual void UiWheel(UiSystem&, float /*notches*/) {}
};

// A component the player operates (button, toggle, slider, field, dropdown, scroll view).
class UiWidget : public UiComponent {
 public:
  bool interactable = true;

  static void DeclareFields(FieldList<UiWidget>& f) { f.Add("interactable", &UiWidget::interactable); }

  // Own switch, live, and no enclosing fading group that turns interaction off.
  bool IsInteractable() const;
  bool IsPressed() const { return pressed_; }

  bool UiTakesPress() const override { return true; }
  void UiPointerDown(UiSystem&, const UiPointerEvent&) override { pressed_ = true; }
  void UiPointerUp(UiSystem&, const UiPointerEvent&) override { pressed_ = false; }
  void UiPressCancelled(UiSystem&) override { pressed_ = false; }
  void OnDisable() override { pressed_ = false; }

 private:
  bool pressed_ = false;
};

}  // namespace ql
