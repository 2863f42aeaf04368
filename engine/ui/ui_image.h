// UiImage: a coloured rectangle or a sprite, drawn simple (stretched), sliced (nine-slice:
// corners keep their size, edges and centre stretch) or filled (a fraction of the picture,
// horizontally, vertically or radially around the centre). Without a sprite it is a solid
// colour. Cost: simple 4 vertices, sliced 16, radial at most 68.
#pragma once

#include <memory>

#include "engine/ui/sprite.h"
#include "engine/ui/ui_graphic.h"

namespace ql {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial };
// Where a fill starts: Left/Right for horizontal, Bottom/Top for vertical, any of the four
// for radial (the angle it starts from).
enum class FillOrigin { Left, Right, Bottom, Top };

template <>
struct EnumNames<ImageType> {
  static constexpr std::pair<ImageType, const char*> kEntries[] = {
      {ImageType::Simple, "Simple"}, {ImageType::Sliced, "Sliced"}, {ImageType::Filled, "Filled"}};
};
template <>
struct EnumNames<FillMethod> {
  static constexpr std::pair<FillMethod, const char*> kEntries[] = {
      {FillMethod::Horizontal, "Horizontal"}, {FillMethod::Vertical, "Vertical"}, {FillMethod::Radial, "Radial"}};
};
template <>
struct EnumNames<FillOrigin> {
  static constexpr std::pair<FillOrigin, const char*> kEntries[] = {
      {FillOrigin::Left, "Left"}, {FillOrigin::Right, "Right"}, {FillOrigin::Bottom, "Bottom"}, {FillOrigin::Top, "Top"}};
};

class UiImage : public UiGraphic {
 public:
  std::shared_ptr<Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  FillOrigin fillOrigin = FillOrigin::Left;
  bool fillClockwise = true;
  float fillAmount = 1;

  static void DeclareFields(FieldList<UiImage>& f);

  void SetFillAmount(float amount);

  void UiDraw(UiDrawContext& ctx) override;
};

}  // namespace ql
