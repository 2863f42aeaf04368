/*
 * Swaps a mesh's shared material for the one listed under the current zoning's name; Awake builds
 * the lookup that Start then reads.
 */
#include "game/progression/world_based_material.h"

#include "game/progression/palette_editor.h"

namespace ql {

void WorldBasedMaterial::Awake() {
  worldToMaterialsDict.clear();
  // When a world is listed twice, the later entry wins.
  for (const WorldToMaterial& pair : worldToMaterials)
    worldToMaterialsDict[pair.world] = pair.material;
}

void WorldBasedMaterial::Start() {
  meshRenderer = Get<MeshRenderer>();
  MeshRenderer* renderer = meshRenderer.Get();
  const PaletteEditor* editor = PaletteEditor::Instance();
  const ZoningData* zoning = editor ? editor->CurrentZoningData() : nullptr;
  if (!renderer || !zoning) return;
  const auto found = worldToMaterialsDict.find(zoning->name);
  // An unlisted world or an empty material slot changes nothing.
  if (found != worldToMaterialsDict.end() && found->second)
    renderer->SetSharedMaterial(found->second);
}

}  // namespace ql
