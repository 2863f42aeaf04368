// UiCanvas: the root of an overlay interface drawn over the 3D view. Canvases are drawn in
// ascending sorting order (ties in creation order) and hit-tested in the opposite order.
// A root canvas pins its own transform: its position is the screen centre and its scale the
// canvas scale factor, so world positions under it are screen pixels (origin bottom-left).
// A canvas below another canvas is only a part of the outer one.
#pragma once

#include "engine/ui/ui_component.h"

namespace ql {

class UiCanvas : public UiComponent {
 public:
  int sortingOrder = 0;
  // Whether pointer input is hit-tested against this canvas (a pointer caster).
  bool receivesInput = true;

  static void DeclareFields(FieldList<UiCanvas>& f) {
    f.Add("sortingOrder", &UiCanvas::sortingOrder).Add("receivesInput", &UiCanvas::receivesInput);
  }

  bool IsRoot() const;
  // Screen pixels per canvas unit (the scaler's factor; 1 without a scaler).
  float ScaleFactor() const;
  // The canvas rectangle in canvas units (the screen divided by the scale factor).
  Vec2 Size() const;
  // Screen size in pixels this canvas is laid out for.
  Vec2 ScreenSize() const;

  void UiLayout(UiSystem&) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ql
