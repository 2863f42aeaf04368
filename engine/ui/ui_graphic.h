// UiGraphic: the base of everything drawn (images, labels). Holds the colour and whether
// the pointer hits it. Drawing multiplies the colour's alpha by the enclosing fading groups.
#pragma once

#include "engine/ui/ui_component.h"

namespace ql {

class UiGraphic : public UiComponent {
 public:
  Color color{1, 1, 1, 1};
  bool hitTarget = true;

  static void DeclareFields(FieldList<UiGraphic>& f) {
    f.Add("color", &UiGraphic::color).Add("hitTarget", &UiGraphic::hitTarget);
  }

  float Alpha() const { return color.a; }
  void SetAlpha(float alpha) { color.a = alpha; }

  // A multiplier owned by widgets (a toggle shows or hides its check mark with it, a
  // button tints its background); authored colours stay untouched.
  Color widgetTint{1, 1, 1, 1};

  bool UiIsHitTarget() const override { return hitTarget; }
};

}  // namespace ql
