/*
 * Registers canvases with the interface service while they are enabled and fits root canvases to
 * the screen. The scale comes from an enabled CanvasScaler beside the canvas, and both the canvas
 * size and its transform follow from it.
 */
#include "engine/ui/ui_canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas_scaler.h"
#include "engine/ui/ui_system.h"

namespace ql {

void UiCanvas::OnEnable() {
  if (auto* ui = GetWorld().Service<UiSystem>()) ui->AddCanvas(*this);
}

void UiCanvas::OnDisable() {
  if (auto* ui = GetWorld().Service<UiSystem>()) ui->RemoveCanvas(*this);
}

bool UiCanvas::IsRoot() const {
  for (const Transform* t = GetTransform().Parent(); t; t = t->Parent()) {
    if (t->Object().Get<UiCanvas>()) return false;
  }
  return true;
}

Vec2 UiCanvas::ScreenSize() const {
  if (auto* ui = GetWorld().Service<UiSystem>()) return ui->ScreenSize();
  return Vec2(1080, 1920);
}

float UiCanvas::ScaleFactor() const {
  const CanvasScaler* scaler = Object().Get<CanvasScaler>();
  if (!scaler || !scaler->Enabled()) return 1;
  return scaler->ScaleFor(ScreenSize());
}

Vec2 UiCanvas::Size() const { return ScreenSize() / ScaleFactor(); }

void UiCanvas::UiLayout(UiSystem&) {
  if (!IsRoot()) return;
  const Vec2 screen = ScreenSize();
  const float scale = ScaleFactor();
  Transform& t = GetTransform();
  const Vec3 position(screen * 0.5f, 0);
  // Each part is written only when it differs, so an unchanged screen leaves the transform
  // untouched.
  if (t.Position() != position) t.SetPosition(position);
  if (t.LocalRotation() != Quat(1, 0, 0, 0)) t.SetLocalRotation(Quat(1, 0, 0, 0));
  if (t.LocalScale() != Vec3(scale, scale, 1)) t.SetLocalScale(Vec3(scale, scale, 1));
}

float CanvasScaler::ScaleFor(Vec2 screenSize) const {
  // The floor keeps Size() from dividing by zero.
  if (mode == CanvasScaleMode::ConstantPixelSize) return std::max(scaleFactor, 1e-4f);
  const Vec2 reference = glm::max(referenceResolution, Vec2(1));
  // At least one pixel each way, so the logarithms below stay finite.
  const Vec2 screen = glm::max(screenSize, Vec2(1));
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Blending the logarithms keeps a 2x wider and 2x shorter screen at scale 1 for match 0.5.
  const float logWidth = std::log2(screen.x / reference.x);
  const float logHeight = std::log2(screen.y / reference.y);
  // Match 0 follows the width and 1 the height. A screen twice the reference width at equal
  // height, with match 0.25, gives 2^0.75, about 1.68.
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

}  // namespace ql
