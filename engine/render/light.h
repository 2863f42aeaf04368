// DirectionalLight: sunlight along its object's forward axis, with optional soft shadows from
// one shadow map that covers `shadowDistance` world units in front of the main camera.
// Only the first live directional light is used. Costs (GPU backend): one depth pass over the
// shadow casters in range per frame when shadows are on.
#pragma once

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"

namespace ql {

class DirectionalLight : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;

  // Where the light travels (its object's forward axis).
  Vec3 Direction() const;

  const Color& LightColor() const { return color_; }
  void SetLightColor(const Color& color) { color_ = color; }
  float Intensity() const { return intensity_; }
  void SetIntensity(float intensity) { intensity_ = intensity; }
  bool Shadows() const { return shadows_; }
  void SetShadows(bool on) { shadows_ = on; }
  // 0: shadows invisible, 1: shadowed parts get ambient light only.
  float ShadowStrength() const { return shadowStrength_; }
  void SetShadowStrength(float strength) { shadowStrength_ = strength; }
  float ShadowDistance() const { return shadowDistance_; }
  void SetShadowDistance(float distance) { shadowDistance_ = distance; }

  static void DeclareFields(FieldList<DirectionalLight>& f) {
    f.Add("color", &DirectionalLight::color_)
        .Add("intensity", &DirectionalLight::intensity_)
        .Add("shadows", &DirectionalLight::shadows_)
        .Add("shadowStrength", &DirectionalLight::shadowStrength_)
        .Add("shadowDistance", &DirectionalLight::shadowDistance_);
  }

 private:
  Color color_{1, 0.97f, 0.92f, 1};
  float intensity_ = 1.0f;
  bool shadows_ = true;
  float shadowStrength_ = 0.6f;
  float shadowDistance_ = 160;
};

}  // namespace ql
