// Material: a shared look (shader kind, named colour and number properties, a texture) used by
// renderers through their material slots. Writing a property into a material changes every
// object that uses it from the next frame on; per-object changes go into a renderer's
// PropertyOverrides instead, which leave the shared material alone.
//
// What the shaders read (a property that is not set takes the default given):
//  Lit, Transparent: "_Color" (white) x "_MainColor" (white) x texture is the surface colour in
//    full light; "_AmbinetColor" (unset: surface colour x the scene's ambient light) is the
//    colour in shade, so a two-tone look is one property away. "_Glossiness" (0; glass 0.8)
//    adds a highlight. Transparent takes its opacity from the alpha of "_Color".
//  Unlit: "_Color" x "_MainColor" x texture, no light, fogged.
//  Water: "_Color" (the sea), "_FoamColor" (light streaks), "_WaveScale" (pattern size in
//    world units, 14), "_WaveSpeed" (1); the pattern moves with unscaled time.
//  Sky: "_TopColor", "_HorizonColor", "_BottomColor" for a gradient; with none of them,
//    "_Color" as a solid sky.
// Costs: a property lookup is a short linear search by name; a material is a few hundred
// bytes. Not thread safe.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/math.h"

namespace ql {

enum class ShaderKind { Lit, Unlit, Transparent, Water, Sky };

template <>
struct EnumNames<ShaderKind> {
  static constexpr std::pair<ShaderKind, const char*> kEntries[] = {{ShaderKind::Lit, "Lit"},
                                                                    {ShaderKind::Unlit, "Unlit"},
                                                                    {ShaderKind::Transparent, "Transparent"},
                                                                    {ShaderKind::Water, "Water"},
                                                                    {ShaderKind::Sky, "Sky"}};
};

struct ColorProperty {
  std::string name;
  Color value;
  static void DeclareFields(FieldList<ColorProperty>& f) { f.Add("name", &ColorProperty::name).Add("value", &ColorProperty::value); }
};

struct FloatProperty {
  std::string name;
  float value = 0;
  static void DeclareFields(FieldList<FloatProperty>& f) { f.Add("name", &FloatProperty::name).Add("value", &FloatProperty::value); }
};

// Named colours and numbers; the common part of a material and of per-renderer overrides.
class PropertySet {
 public:
  void SetColor(std::string_view name, const Color& value);
  void SetFloat(std::string_view name, float value);
  // Null when the property is not set.
  const Color* FindColor(std::string_view name) const;
  const float* FindFloat(std::string_view name) const;
  Color GetColor(std::string_view name, const Color& fallback = {}) const;
  float GetFloat(std::string_view name, float fallback = 0) const;
  bool HasColor(std::string_view name) const { return FindColor(name) != nullptr; }
  bool HasFloat(std::string_view name) const { return FindFloat(name) != nullptr; }
  bool Empty() const { return colors_.empty() && floats_.empty(); }
  void Clear();

 protected:
  std::vector<ColorProperty> colors_;
  std::vector<FloatProperty> floats_;
};

// Per-renderer values that win over its materials' own (in every slot). Empty by default.
class PropertyOverrides : public PropertySet {};

class Material : public PropertySet {
 public:
  Material() = default;
  explicit Material(ShaderKind shader) : shader_(shader) {}

  ShaderKind Shader() const { return shader_; }
  void SetShader(ShaderKind shader) { shader_ = shader; }
  // Path of an image (PNG, JPEG) relative to the renderer's texture folder; empty: none.
  const std::string& TexturePath() const { return texture_; }
  void SetTexturePath(std::string path) { texture_ = std::move(path); }

  // An independent copy (for a per-object variant that should not touch the shared one).
  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

  static void DeclareFields(FieldList<Material>& f) {
    f.Add("shader", &Material::shader_)
        .Add("colors", &Material::colors_)
        .Add("floats", &Material::floats_)
        .Add("texture", &Material::texture_);
  }

 private:
  ShaderKind shader_ = ShaderKind::Lit;
  std::string texture_;
};

}  // namespace ql
