// HorizontalLayout: lines the active children with a rectangle up from the left, with a
// spacing between them and a padding inside (left, right, top, bottom). Children keep their
// sizes and vertical placement; their order among their siblings is their order in the row.
#pragma once

#include "engine/ui/ui_rect.h"

namespace ql {

class HorizontalLayout : public UiComponent {
 public:
  float spacing = 0;
  Vec4 padding{0};  // left, right, top, bottom

  static void DeclareFields(FieldList<HorizontalLayout>& f) {
    f.Add("spacing", &HorizontalLayout::spacing).Add("padding", &HorizontalLayout::padding);
  }

  // Padding plus the children's widths and the spacing between them.
  float ContentWidth() const;
  void UiLayout(UiSystem&) override;
};

}  // namespace ql
