// Small widgets: button, toggle, slider, scroll bar, progress bar, vertical layout.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/log.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/horizontal_layout.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_draw_context.h"
#include "engine/ui/ui_scroll_bar.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_toggle.h"
#include "engine/ui/vertical_layout.h"

namespace ql {

// The widget's own flag and liveness come first, then the walk goes from this object up to the
// root. One enabled FadeGroup with interactable off is enough to block the widget, so an inner
// group can't switch back on what an outer one switched off. Nothing is cached: a change to a
// group counts from the next call.
bool UiWidget::IsInteractable() const {
  if (!interactable || !IsLive()) return false;
  for (const Transform* t = &GetTransform(); t; t = t->Parent()) {
    for (FadeGroup* group : t->Object().GetAll<FadeGroup>()) {
      if (group->Enabled() && !group->interactable) return false;
    }
  }
  return true;
}

// ---- button ----

void UiButton::DeclareFields(FieldList<UiButton>& f) {
  f.Inherit<UiWidget>()
      .Add("targetGraphic", &UiButton::targetGraphic)
      .Add("pressedTint", &UiButton::pressedTint)
      .Add("disabledTint", &UiButton::disabledTint)
      .Add("calls", &UiButton::calls);
}

// Runs the code listeners first, then the calls bound as data, in list order. It doesn't ask
// IsInteractable; UiClick does that, so a direct call presses a disabled button too.
void UiButton::Press() {
  onClick.Invoke();
  // A call may destroy this button (a panel closing itself); walk a copy.
  const std::vector<UiCall> bindings = calls;
  for (const UiCall& call : bindings) {
    SceneObject* target = call.target.Get();
    if (!target) {
      Log::Warning("The button \"{}\" has a call \"{}\" without a target", Object().Name(),
                   call.method);
    } else if (!target->SendCall(call.method, call.arguments)) {
      // SendCall returned false, so no component accepted the operation. The loop goes on, and one
      // bad binding doesn't stop those after it.
      Log::Warning("No component of \"{}\" knows the operation \"{}\"", target->Name(),
                   call.method);
    }
  }
}

// The tint is written anew at each layout, so a value set on widgetTint elsewhere doesn't last.
// Disabled is tested before pressed: a button disabled while held shows disabledTint.
void UiButton::UiLayout(UiSystem&) {
  UiGraphic* graphic = targetGraphic ? targetGraphic.Get() : Object().Get<UiGraphic>();
  if (!graphic) return;
  graphic->widgetTint = !IsInteractable() ? disabledTint
                        : IsPressed()     ? pressedTint
                                          : Color{1, 1, 1, 1};
}

void UiButton::UiClick(UiSystem&, const UiPointerEvent&) {
  // Tested at the click and not at the press, so a button disabled in between does nothing.
  if (IsInteractable()) Press();
}

// ---- toggle ----

void UiToggle::DeclareFields(FieldList<UiToggle>& f) {
  f.Inherit<UiWidget>().Add("isOn", &UiToggle::isOn).Add("checkmark", &UiToggle::checkmark);
}

// The value is stored before the listeners run, so they read the new state from IsOn. Setting the
// present value notifies nobody, which also ends a loop of two toggles that set each other to the
// same state.
void UiToggle::SetIsOn(bool on) {
  if (isOn == on) return;
  isOn = on;
  onValueChanged.Invoke(on);
}

void UiToggle::UiLayout(UiSystem&) {
  // The mark is hidden through its alpha and its object stays active. SetIsOnWithoutNotify only
  // writes the flag, and the mark follows here at the next layout.
  if (UiGraphic* mark = checkmark.Get()) mark->widgetTint.a = isOn ? 1.0f : 0.0f;
}

void UiToggle::UiClick(UiSystem&, const UiPointerEvent&) {
  if (IsInteractable()) SetIsOn(!isOn);
}

// ---- slider ----

void UiSlider::DeclareFields(FieldList<UiSlider>& f) {
  // The value has no range of its own here: its limits are minValue and maxValue, applied by
  // Clamped in UiLayout.
  f.Inherit<UiWidget>()
      .Add("minValue", &UiSlider::minValue)
      .Range(-1000000, 1000000)
      .Add("maxValue", &UiSlider::maxValue)
      .Range(-1000000, 1000000)
      .Add("wholeNumbers", &UiSlider::wholeNumbers)
      .Add("value", &UiSlider::value)
      .Add("direction", &UiSlider::direction)
      .Add("fillRect", &UiSlider::fillRect)
      .Add("handleRect", &UiSlider::handleRect);
}

// Accepts bounds given in either order. NaN has to be replaced first, since std::clamp would hand
// it through. With bounds 0 and 10, 12 becomes 10, and 3.7 becomes 4 when wholeNumbers is on.
float UiSlider::Clamped(float v) const {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void UiSlider::SetValue(float v) {
  v = Clamped(v);
  // Compared after clamping and rounding, so a drag from 3.1 to 3.4 on a whole-number slider, or
  // one beyond its end, calls no listener.
  if (v == value) return;
  value = v;
  onValueChanged.Invoke(v);
}

// Equal bounds would divide by zero and give 0 instead. Swapped bounds work: with minimum 10,
// maximum 0 and value 4 the result is -6 / -10 = 0.6.
float UiSlider::NormalizedValue() const {
  if (maxValue == minValue) return 0;
  return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void UiSlider::UiLayout(UiSystem&) {
  // The fields are public and can be written directly, so the value is brought into range again
  // here, without notifying.
  value = Clamped(value);
  float t = NormalizedValue();
  const int axis =
      direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0
                                                                                             : 1;
  const bool reversed =
      direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  if (UiRect* fill = fillRect.Get()) {
    // Start from the present anchors so that only the slider's axis changes and the cross axis
    // keeps its setup. At t = 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed.
    Vec2 lo = fill->anchorMin, hi = fill->anchorMax;
    lo[axis] = reversed ? 1 - t : 0;
    hi[axis] = reversed ? 1 : t;
    fill->SetAnchors(lo, hi);
  }
  if (UiRect* handle = handleRect.Get()) {
    Vec2 lo = handle->anchorMin, hi = handle->anchorMax;
    // Equal anchors make an anchor box of no length on this axis, so the handle's length comes
    // from its sizeDelta alone and stays the same as it moves.
    lo[axis] = hi[axis] = reversed ? 1 - t : t;
    handle->SetAnchors(lo, hi);
  }
}

void UiSlider::SetFromScreen(Vec2 screenPoint) {
  // Measured along the handle's parent (the slide area) when there is one, else the slider.
  const SceneObject* area = &Object();
  if (UiRect* handle = handleRect.Get(); handle && handle->GetTransform().Parent()) {
    area = &handle->GetTransform().Parent()->Object();
  } else if (UiRect* fill = fillRect.Get(); fill && fill->GetTransform().Parent()) {
    area = &fill->GetTransform().Parent()->Object();
  }
  // World positions under a root canvas are screen pixels, so the inverse transform leads straight
  // to the area's local units, counted from its pivot just as UiLocalRect is.
  const Vec3 local = area->GetTransform().InverseTransformPoint(Vec3(screenPoint, 0));
  const auto rect = UiLocalRect(*area);
  const int axis =
      direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0
                                                                                             : 1;
  const float span = rect[1][axis] - rect[0][axis];
  // An area without length has no position to measure, and the division below needs a positive
  // span.
  if (span <= 0) return;
  // With the area from -100 to 100, a point at 50 gives 150 / 200 = 0.75, or 0.25 when reversed.
  // Points outside stop at the ends.
  float t = std::clamp((local[axis] - rect[0][axis]) / span, 0.0f, 1.0f);
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom)
    t = 1 - t;
  SetNormalizedValue(t);
}

void UiSlider::UiPointerDown(UiSystem& ui, const UiPointerEvent& e) {
  UiWidget::UiPointerDown(ui, e);
  // The value jumps to the pressed point at once, before any drag.
  if (IsInteractable()) SetFromScreen(e.position);
}

void UiSlider::UiDrag(UiSystem&, const UiPointerEvent& e) {
  // Each event sets the value from the absolute position, so no error adds up over a drag, and a
  // slider disabled midway stops following.
  if (IsInteractable()) SetFromScreen(e.position);
}

// ---- scroll bar ----

void UiScrollBar::SetSize(float s) {
  size = std::clamp(s, 0.0f, 1.0f);
}
void UiScrollBar::SetValue(float v) {
  value = std::clamp(v, 0.0f, 1.0f);
}

void UiScrollBar::UiLayout(UiSystem&) {
  UiRect* handle = handleRect.Get();
  if (!handle) return;
  const float s = std::clamp(size, 0.0f, 1.0f), v = std::clamp(value, 0.0f, 1.0f);
  const int axis = vertical ? 1 : 0;
  Vec2 lo = handle->anchorMin, hi = handle->anchorMax;
  // The handle's start travels over the part of the track it doesn't cover, so it stays inside.
  // Size 0.2 at value 0.5 spans 0.4 to 0.6, and at value 1 it spans 0.8 to 1. At size 1 the value
  // makes no difference.
  lo[axis] = (1 - s) * v;
  hi[axis] = lo[axis] + s;
  handle->SetAnchors(lo, hi);
}

// ---- progress bar ----

void ProgressBar::DeclareFields(FieldList<ProgressBar>& f) {
  f.Add("shape", &ProgressBar::shape)
      .Add("value", &ProgressBar::value)
      .Add("fillImage", &ProgressBar::fillImage)
      .Add("trackColor", &ProgressBar::trackColor)
      .Add("fillColor", &ProgressBar::fillColor)
      .Add("ringThickness", &ProgressBar::ringThickness)
      .Range(0, 10000);
}

// The value is a percentage from 0 to 100, and NaN counts as 0. Layout and drawing clamp again
// because the field can be written directly.
void ProgressBar::SetValue(float v) {
  value = std::isnan(v) ? 0 : std::clamp(v, 0.0f, 100.0f);
}

void ProgressBar::UiLayout(UiSystem&) {
  if (UiImage* image = fillImage.Get())
    image->SetFillAmount(std::clamp(value, 0.0f, 100.0f) / 100.0f);
}

void ProgressBar::UiDraw(UiDrawContext& ctx) {
  if (fillImage) return;  // the image draws the fill
  const auto rect = UiLocalRect(Object());
  const float t = std::clamp(value, 0.0f, 100.0f) / 100.0f;
  if (shape == ProgressShape::Linear) {
    ctx.FillRect(rect[0], rect[1], trackColor);
    if (t > 0)
      ctx.FillRect(rect[0], Vec2(rect[0].x + (rect[1].x - rect[0].x) * t, rect[1].y), fillColor);
    return;
  }
  // A ring: quads between an inner and an outer circle, clockwise from the top.
  constexpr float kPi = std::numbers::pi_v<float>;
  // The local rectangle has its origin at the pivot, so the middle must be computed.
  const Vec2 centre = (rect[0] + rect[1]) * 0.5f;
  const float outer = std::min(rect[1].x - rect[0].x, rect[1].y - rect[0].y) * 0.5f;
  // The thickness is a share of the outer radius: with radius 50, 0.2 leaves an inner radius of
  // 40, and 1 gives a full disc.
  const float inner = outer * (1 - std::clamp(ringThickness, 0.01f, 1.0f));
  // The quads below carry the white pixel's UV, so the white texture must be set before they are
  // added.
  ctx.SetTexture(ctx.WhiteTexture());
  auto ring = [&](float from, float to, const Color& color) {
    // 64 segments for a whole turn and fewer for a shorter arc, 16 for a quarter, but at least 2.
    const int segments =
        std::max(2, static_cast<int>(std::ceil(std::abs(to - from) / (2 * kPi) * 64)));
    const ImU32 col = ctx.Pack(color);
    const ImVec2 uv = ctx.WhiteUv();
    ImDrawList& list = *ctx.List();
    for (int i = 0; i < segments; ++i) {
      const float a0 = from + (to - from) * i / segments,
                  a1 = from + (to - from) * (i + 1) / segments;
      const Vec2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
      const Vec2 p[4] = {centre + d0 * inner, centre + d0 * outer, centre + d1 * outer,
                         centre + d1 * inner};
      // Room for exactly one quad, 6 indices and 4 vertices, which PrimQuadUV then fills. The two
      // calls must stay paired.
      list.PrimReserve(6, 4);
      list.PrimQuadUV(ImVec2(p[0].x, p[0].y), ImVec2(p[1].x, p[1].y), ImVec2(p[2].x, p[2].y),
                      ImVec2(p[3].x, p[3].y), uv, uv, uv, uv, col);
    }
  };
  // Angles fall from pi/2, the top, so the arc runs clockwise. The track goes first so that the
  // fill covers it; t = 0.25 ends at angle 0, on the right.
  ring(kPi / 2, kPi / 2 - 2 * kPi, trackColor);
  if (t > 0) ring(kPi / 2, kPi / 2 - 2 * kPi * t, fillColor);
}

// ---- vertical layout ----

namespace {
// Measuring and placing share this filter, so the content sizes count the same children that the
// layouts position, in child order.
template <class Fn>
void ForLaidOutChildren(const SceneObject& object, Fn&& fn) {
  for (Transform* child : object.GetTransform().Children()) {
    SceneObject& o = child->Object();
    if (!o.ActiveSelf() || o.IsDestroyed()) continue;
    if (UiRect* rect = o.Get<UiRect>()) fn(*rect);
  }
}
}  // namespace

float VerticalLayout::ContentHeight() const {
  float height = padding.z + padding.w;
  int count = 0;
  ForLaidOutChildren(Object(), [&](UiRect& rect) {
    height += rect.Height();
    ++count;
  });
  // Spacing lies only between children, and max keeps an empty layout from subtracting one. Three
  // children of 40 with spacing 10 and paddings 5 and 5 give 10 + 120 + 20 = 150.
  return height + spacing * static_cast<float>(std::max(0, count - 1));
}

void VerticalLayout::UiLayout(UiSystem&) {
  const auto box = UiLocalRect(Object());
  const float width = box[1].x - box[0].x;
  float cursor = padding.z;
  ForLaidOutChildren(Object(), [&](UiRect& rect) {
    // Read before the anchors change, because the size depends on them. Once both y anchors sit on
    // the parent's top edge, this height as sizeDelta.y keeps the child as tall as before.
    const float height = rect.Height();
    Vec2 lo = rect.anchorMin, hi = rect.anchorMax;
    lo.y = hi.y = 1;
    Vec2 delta = rect.sizeDelta;
    delta.y = height;
    Vec2 position = rect.AnchoredPosition();
    if (controlChildWidth) {
      lo.x = 0;
      hi.x = 1;
      // With paddings 10 and 30 the child is 40 narrower than the parent. At pivot 0.5 its
      // position is 10 - 40 * 0.5 = -10, the middle of the padded box.
      delta.x = -(padding.x + padding.y);
      // The anchor reference sits at pivot.x across the full width; the padded box's pivot
      // point is offset by the difference of the paddings.
      position.x = padding.x - (padding.x + padding.y) * rect.pivot.x;
    }
    (void)width;
    // Anchors and size delta go in before the position, since SetAnchoredPosition moves the
    // transform at once and counts from the anchors.
    rect.SetAnchors(lo, hi);
    rect.sizeDelta = delta;
    // Positions below the top edge are negative. With cursor 5, height 40 and pivot 0.5 the pivot
    // lands at -25, which puts the child's top at -5.
    position.y = -cursor - (1 - rect.pivot.y) * height;
    rect.SetAnchoredPosition(position);
    cursor += height + spacing;
  });
}

// ---- horizontal layout ----

float HorizontalLayout::ContentWidth() const {
  float width = padding.x + padding.y;
  int count = 0;
  ForLaidOutChildren(Object(), [&](UiRect& rect) {
    width += rect.Width();
    ++count;
  });
  return width + spacing * static_cast<float>(std::max(0, count - 1));
}

// Works as the vertical layout does, from the left edge, but leaves each child's y anchors, height
// and y position alone.
void HorizontalLayout::UiLayout(UiSystem&) {
  float cursor = padding.x;
  ForLaidOutChildren(Object(), [&](UiRect& rect) {
    const float width = rect.Width();
    Vec2 lo = rect.anchorMin, hi = rect.anchorMax;
    lo.x = hi.x = 0;
    Vec2 delta = rect.sizeDelta;
    delta.x = width;
    rect.SetAnchors(lo, hi);
    rect.sizeDelta = delta;
    Vec2 position = rect.AnchoredPosition();
    // With cursor 10, width 80 and pivot 0.25 the pivot lands at 30 and the child's left edge at
    // 10.
    position.x = cursor + rect.pivot.x * width;
    rect.SetAnchoredPosition(position);
    cursor += width + spacing;
  });
}

}  // namespace ql
