/*
 * Swaps a placeholder for a random prop: Start finds the zoning, Initialize chooses the list, and
 * ReplaceFrom picks and places the copy.
 */
#include "game/progression/zoning_replacer.h"

#include "engine/core/log.h"
#include "game/flow/game_controller.h"
#include "game/progression/nine_slice_bone_holder.h"
#include "game/progression/palette_editor.h"

namespace ql {

void ZoningReplacer::Start() {
  PaletteEditor* editor = PaletteEditor::Instance();
  std::shared_ptr<ZoningData> zoning;
  if (!editor || !editor->GetZoningData(editor->ZoningIndex(), zoning)) {
    Log::Error("Zoning error on {}", Object().Name());
    return;
  }
  // Must be set before Initialize, since the kinds dereference m_ZoningData without a check.
  m_ZoningData = std::move(zoning);
  Initialize();
}

bool ZoningReplacer::GetProp(const std::vector<Ref<SceneObject>>& list, const SceneObject*& prop) {
  prop = nullptr;
  if (list.empty()) return false;
  const int pick = GetWorld().Rng().Range(0, static_cast<int>(list.size()));
  prop = list[static_cast<std::size_t>(pick)].Get();
  // An empty slot in the list can be picked too; the placeholder then stays.
  return prop != nullptr;
}

SceneObject* ZoningReplacer::ReplaceBy(const SceneObject* prop) {
  if (!prop) return nullptr;
  const Transform& here = GetTransform();
  Vec3 position = here.Position();
  // Only the height changes; without a controller or water, the placeholder's own height is used.
  if (m_IsAtSeaLevel) {
    const GameController* controller = GameController::Instance();
    if (const Water* water = controller ? controller->GetWater() : nullptr)
      position.y = water->GetTransform().Position().y;
  }
  SceneObject& copy = GetWorld().Instantiate(*prop, position, here.Rotation());
  // Hidden only after the copy exists, so a failed pick leaves the placeholder visible.
  Object().SetActive(false);
  return &copy;
}

SceneObject* ZoningReplacer::ReplaceFrom(const std::vector<Ref<SceneObject>>& list) {
  const SceneObject* prop = nullptr;
  if (!GetProp(list, prop)) return nullptr;
  return ReplaceBy(prop);
}

void ZoningReplacer::FitNineSlice(SceneObject* copy) const {
  if (!copy) return;
  // LossyScale includes the parents' scale, which the copy needs because it is not parented to the
  // placeholder.
  if (NineSliceBoneHolder* holder = copy->Get<NineSliceBoneHolder>())
    holder->SetScale(GetTransform().LossyScale());
}

}  // namespace ql
