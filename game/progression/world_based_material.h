// WorldBasedMaterial: gives its mesh the material authored for the current zoning's name (a
// ground that turns to sand, snow or moss), keeping its own material in other worlds.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

namespace ql {

struct WorldToMaterial {
  std::string world;
  std::shared_ptr<Material> material;
  static void DeclareFields(FieldList<WorldToMaterial>& f) {
    f.Add("world", &WorldToMaterial::world).Add("material", &WorldToMaterial::material);
  }
};

class WorldBasedMaterial : public Component {
 public:
  std::vector<WorldToMaterial> worldToMaterials;
  std::unordered_map<std::string, std::shared_ptr<Material>> worldToMaterialsDict;
  Ref<MeshRenderer> meshRenderer;

  void Awake() override;
  void Start() override;

  static void DeclareFields(FieldList<WorldBasedMaterial>& f) {
    f.Add("worldToMaterials", &WorldBasedMaterial::worldToMaterials);
  }
};

}  // namespace ql
