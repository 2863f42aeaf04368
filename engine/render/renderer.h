// Renderer: the common part of everything drawn with materials — an ordered array of shared
// material slots, per-renderer property overrides, shadow casting, and the enabled flag of
// its component (a disabled renderer, or one on an inactive object, draws nothing).
// MeshRenderer, SegmentedRenderer, TrailRenderer and ParticleSystem build on it.
//
// Guarantees: slots hold shared materials: a change to one shows on every renderer that uses
// it; SetSharedMaterials replaces the slots (copy, change, write back to swap one slot).
// Overrides apply to every slot of this renderer only. Costs: live renderers sit in the
// RenderScene's list; the draw list asks each for its draws once per frame.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/render/material.h"

namespace ql {

class DrawCollector;

class Renderer : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;

  const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) { materials_ = std::move(materials); }
  // Slot 0 (null when there are no slots); setting it keeps the other slots.
  Material* SharedMaterial() const { return materials_.empty() ? nullptr : materials_[0].get(); }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  int MaterialCount() const { return static_cast<int>(materials_.size()); }

  PropertyOverrides& Overrides() { return overrides_; }
  const PropertyOverrides& Overrides() const { return overrides_; }

  bool CastsShadows() const { return castShadows_; }
  void SetCastsShadows(bool on) { castShadows_ = on; }

  // Adds this renderer's draws for the frame.
  virtual void CollectDraws(DrawCollector& out) const = 0;

  static void DeclareFields(FieldList<Renderer>& f) {
    f.Add("materials", &Renderer::materials_).Add("castShadows", &Renderer::castShadows_);
  }

 private:
  friend class RenderScene;

  std::vector<std::shared_ptr<Material>> materials_;
  PropertyOverrides overrides_;
  bool castShadows_ = true;
  int sceneSlot_ = -1;  // index in the render scene's list while live
};

}  // namespace ql
