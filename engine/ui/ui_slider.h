// UiSlider: a value between a minimum and a maximum (whole numbers on request), set by
// pressing and dragging along the slider's rectangle. It drives its fill rectangle (anchored
// from the start to the value) and its handle (anchored at the value). Listeners get every
// change; setting without notifying calls none.
#pragma once

#include "engine/core/callback_list.h"
#include "engine/ui/ui_rect.h"

namespace ql {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
template <>
struct EnumNames<SliderDirection> {
  static constexpr std::pair<SliderDirection, const char*> kEntries[] = {
      {SliderDirection::LeftToRight, "LeftToRight"},
      {SliderDirection::RightToLeft, "RightToLeft"},
      {SliderDirection::BottomToTop, "BottomToTop"},
      {SliderDirection::TopToBottom, "TopToBottom"}};
};

class UiSlider : public UiWidget {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  float value = 0;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<UiRect> fillRect;
  Ref<UiRect> handleRect;
  CallbackList<float> onValueChanged;

  static void DeclareFields(FieldList<UiSlider>& f);

  float Value() const { return value; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v) { value = Clamped(v); }
  float NormalizedValue() const;
  void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

  bool UiTakesDrag() const override { return true; }
  void UiLayout(UiSystem&) override;
  void UiPointerDown(UiSystem& ui, const UiPointerEvent& e) override;
  void UiDrag(UiSystem& ui, const UiPointerEvent& e) override;

 private:
  float Clamped(float v) const;
  void SetFromScreen(Vec2 screenPoint);
};

}  // namespace ql
