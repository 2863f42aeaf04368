// CanvasScaler: how big a canvas unit is on screen. With ScaleWithScreenSize the canvas is
// laid out against a reference resolution (1080x1920 portrait by default) and scaled by a
// blend, on a logarithmic scale, of the width ratio (match 0) and the height ratio
// (match 1). ConstantPixelSize uses a fixed factor.
#pragma once

#include "engine/ui/ui_component.h"

namespace ql {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
template <>
struct EnumNames<CanvasScaleMode> {
  static constexpr std::pair<CanvasScaleMode, const char*> kEntries[] = {
      {CanvasScaleMode::ConstantPixelSize, "ConstantPixelSize"},
      {CanvasScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}};
};

class CanvasScaler : public UiComponent {
 public:
  CanvasScaleMode mode = CanvasScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;  // 0 width, 1 height
  float scaleFactor = 1;         // ConstantPixelSize

  static void DeclareFields(FieldList<CanvasScaler>& f) {
    f.Add("mode", &CanvasScaler::mode)
        .Add("referenceResolution", &CanvasScaler::referenceResolution)
        .Range(1, 100000)
        .Add("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Range(0, 1)
        .Add("scaleFactor", &CanvasScaler::scaleFactor)
        .Range(0.01, 100);
  }

  float ScaleFor(Vec2 screenSize) const;
};

}  // namespace ql
