// VerticalLayout: stacks the active children with a rectangle from the top down, with a
// spacing between them and a padding inside (left, right, top, bottom). Children keep their
// heights; with controlChildWidth they stretch to the width less the padding.
#pragma once

#include "engine/ui/ui_rect.h"

namespace ql {

class VerticalLayout : public UiComponent {
 public:
  float spacing = 0;
  Vec4 padding{0};  // left, right, top, bottom
  bool controlChildWidth = true;

  static void DeclareFields(FieldList<VerticalLayout>& f) {
    f.Add("spacing", &VerticalLayout::spacing)
        .Range(-10000, 10000)
        .Add("padding", &VerticalLayout::padding)
        .Range(-10000, 10000)
        .Add("controlChildWidth", &VerticalLayout::controlChildWidth);
  }

  // Padding plus the children's heights and the spacing between them.
  float ContentHeight() const;
  void UiLayout(UiSystem&) override;
};

}  // namespace ql
