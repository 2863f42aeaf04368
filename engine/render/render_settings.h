// RenderSettings: the scene-wide look — ambient light, linear fog and the sky material.
// The scene's RenderScene holds the one in use (RenderScene::Of(world).Settings()); a data
// asset of this type can be put there by a SceneRenderSettings component.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/render/material.h"

namespace ql {

struct RenderSettings {
  Color ambientColor{0.55f, 0.6f, 0.68f, 1};
  bool fog = true;
  float fogStart = 80;   // world units from the camera where fog begins
  float fogEnd = 420;    // where it hides everything
  Color fogColor{0.75f, 0.87f, 0.95f, 1};
  // Drawn by cameras that clear with the sky; null: their background colour.
  std::shared_ptr<Material> skyMaterial;

  // 0 where fog has no effect, 1 where it hides everything (linear in distance).
  float FogAmount(float distance) const;

  static void DeclareFields(FieldList<RenderSettings>& f) {
    f.Add("ambientColor", &RenderSettings::ambientColor)
        .Add("fog", &RenderSettings::fog)
        .Add("fogStart", &RenderSettings::fogStart)
        .Range(0, 1000000)
        .Add("fogEnd", &RenderSettings::fogEnd)
        .Range(0, 1000000)
        .Add("fogColor", &RenderSettings::fogColor)
        .Add("skyMaterial", &RenderSettings::skyMaterial);
  }
};

// Copies its settings asset into the scene's render settings when it becomes live.
class SceneRenderSettings : public Component {
 public:
  void OnEnable() override;

  const std::shared_ptr<RenderSettings>& Settings() const { return settings_; }
  void SetSettings(std::shared_ptr<RenderSettings> settings) { settings_ = std::move(settings); }

  static void DeclareFields(FieldList<SceneRenderSettings>& f) { f.Add("settings", &SceneRenderSettings::settings_); }

 private:
  std::shared_ptr<RenderSettings> settings_;
};

}  // namespace ql
