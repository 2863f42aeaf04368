/*
 * Turns distance into linear fog, and copies a component's settings into the world's scene on
 * enable.
 */
#include "engine/render/render_settings.h"

#include <algorithm>

#include "engine/render/render_scene.h"

namespace ql {

float RenderSettings::FogAmount(float distance) const {
  if (!fog) return 0;
  // Keeps the division below from a zero or negative span.
  if (fogEnd <= fogStart) return distance >= fogEnd ? 1.0f : 0.0f;
  return std::clamp((distance - fogStart) / (fogEnd - fogStart), 0.0f, 1.0f);
}

void SceneRenderSettings::OnEnable() {
  if (settings_) RenderScene::Of(GetWorld()).Settings() = *settings_;
}

}  // namespace ql
