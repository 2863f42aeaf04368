// UiScrollBar: a bar whose handle covers `size` (0..1) of its rectangle at `value` (0..1);
// gauges show a fill with it. Drives the handle rectangle's anchors.
#pragma once

#include "engine/ui/ui_rect.h"

namespace ql {

class UiScrollBar : public UiComponent {
 public:
  float value = 0;
  float size = 0.2f;
  bool vertical = false;
  Ref<UiRect> handleRect;

  static void DeclareFields(FieldList<UiScrollBar>& f) {
    f.Add("value", &UiScrollBar::value)
        .Range(0, 1)
        .Add("size", &UiScrollBar::size)
        .Range(0, 1)
        .Add("vertical", &UiScrollBar::vertical)
        .Add("handleRect", &UiScrollBar::handleRect);
  }

  void SetSize(float s);
  void SetValue(float v);
  void UiLayout(UiSystem&) override;
};

}  // namespace ql
