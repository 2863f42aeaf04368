// ProgressBar: a value from 0 to 100 shown as a linear bar (filling from the left) or a
// circular ring (filling clockwise from the top). With a fill image it sets that image's fill
// amount; without one it draws a track and a fill itself.
#pragma once

#include "engine/ui/ui_image.h"

namespace ql {

enum class ProgressShape { Linear, Circular };
template <>
struct EnumNames<ProgressShape> {
  static constexpr std::pair<ProgressShape, const char*> kEntries[] = {
      {ProgressShape::Linear, "Linear"}, {ProgressShape::Circular, "Circular"}};
};

class ProgressBar : public UiComponent {
 public:
  ProgressShape shape = ProgressShape::Linear;
  float value = 0;  // 0..100
  Ref<UiImage> fillImage;
  Color trackColor{0, 0, 0, 0.35f};
  Color fillColor{1, 1, 1, 1};
  float ringThickness = 0.2f;  // fraction of the radius

  static void DeclareFields(FieldList<ProgressBar>& f);

  float Value() const { return value; }
  void SetValue(float v);

  void UiLayout(UiSystem&) override;
  void UiDraw(UiDrawContext& ctx) override;
};

}  // namespace ql
