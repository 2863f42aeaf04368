/*
 * Colours a level in one of two ways: from a zoning, chosen by level number or a fixed index, or
 * from a palette, chosen by an index kept in the preferences. Init first picks the palette, then
 * applies the zoning if zoning is enabled and one is found, and otherwise the palette. Both ways
 * write into shared materials and the scene's render settings. The zoning queries derive their
 * answers from the current level on each call and store nothing.
 */
#include "game/progression/palette_editor.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/prefs/preferences_service.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "game/flow/game_controller.h"
#include "game/runtime/constants.h"

namespace ql {

void PaletteEditor::DeclareFields(FieldList<PaletteEditor>& f) {
  f.Add("m_NbStepToNextZoning", &PaletteEditor::m_NbStepToNextZoning)
      .Range(1, 1000000)
      .Add("loopPaletteEvery", &PaletteEditor::loopPaletteEvery)
      .Range(1, 1000000)
      .Add("paletteObjects", &PaletteEditor::paletteObjects)
      .Add("overridePalette", &PaletteEditor::overridePalette)
      .Add("currentPaletteIndex", &PaletteEditor::currentPaletteIndex)
      .Range(0, 1000000)
      .Add("m_ZoningEnabled", &PaletteEditor::m_ZoningEnabled)
      .Add("m_ZoningIndex", &PaletteEditor::m_ZoningIndex)
      .Range(-1, 1000000)
      .Add("m_ZoningDatas", &PaletteEditor::m_ZoningDatas)
      .Add("platform1", &PaletteEditor::platform1)
      .Add("platform2", &PaletteEditor::platform2)
      .Add("cowboy1", &PaletteEditor::cowboy1)
      .Add("cowboy2", &PaletteEditor::cowboy2)
      .Add("stick", &PaletteEditor::stick)
      .Add("wall", &PaletteEditor::wall)
      .Add("waterMaterialWithTexture", &PaletteEditor::waterMaterialWithTexture)
      .Add("waterMaterialWithoutTexture", &PaletteEditor::waterMaterialWithoutTexture)
      .Add("water", &PaletteEditor::water)
      .Add("waterMaterial", &PaletteEditor::waterMaterial);
}

// Null when the world has no preferences service; callers then work with defaults and save
// nothing.
PreferencesStore* PaletteEditor::Prefs() const {
  auto* service = GetWorld().Service<PreferencesService>();
  return service ? &service->Store() : nullptr;
}

// A step count of 0 or less in the data would divide by zero; one level per zoning is the
// nearest sensible reading.
int PaletteEditor::StepsPerZoning() const {
  return std::max(1, m_NbStepToNextZoning);
}

// Level numbers start at 1 and this index at 0, which the divisions below rely on. Without a
// controller it counts as the first level.
int PaletteEditor::CurrentLevelIndex() const {
  const GameController* controller = GameController::Instance();
  return (controller ? controller->CurrentLevelNumber() : 1) - 1;
}

int PaletteEditor::ZoningIndex() const {
  const int count = static_cast<int>(m_ZoningDatas.size());
  // An authored index of 0 or more overrides the level; a negative one leaves the choice to it.
  if (m_ZoningIndex >= 0) return std::clamp(m_ZoningIndex, 0, count);
  if (count == 0) return 0;
  // With 5 steps and 3 zonings, level 12 has index 11 and gets zoning 2, while level 16 has index
  // 15 and wraps to zoning 0. The empty list has to be handled before this, as it would mean a
  // remainder by zero.
  return (CurrentLevelIndex() / StepsPerZoning()) % count;
}

const ZoningData* PaletteEditor::ZoningAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_ZoningDatas.size())) return nullptr;
  return m_ZoningDatas[static_cast<std::size_t>(index)].get();
}

const ZoningData* PaletteEditor::CurrentZoningData() const {
  return ZoningAt(ZoningIndex());
}

const ZoningData* PaletteEditor::NextZoningData() const {
  const int count = static_cast<int>(m_ZoningDatas.size());
  const int next = ZoningIndex() + 1;
  return ZoningAt(next >= count ? 0 : next);
}

const ZoningData* PaletteEditor::PreviousZoningData() const {
  const int previous = ZoningIndex() - 1;
  // Before the first zoning comes the last. With an empty list this asks for -1, which ZoningAt
  // answers with null.
  return ZoningAt(previous < 0 ? static_cast<int>(m_ZoningDatas.size()) - 1 : previous);
}

int PaletteEditor::ZoningProgress() const {
  const int steps = StepsPerZoning();
  const int r = CurrentLevelIndex() % steps;
  // The result runs from 1 to the step count, with a remainder of 0 given as the full count: at 5
  // steps, level 3 gives 2 and level 6 gives 5.
  return r != 0 ? r : steps;
}

bool PaletteEditor::GetZoningData(int _ZoningIndex, std::shared_ptr<ZoningData>& data) const {
  data.reset();
  if (!m_ZoningEnabled) {
    Log::Error("Zoning not enabled in paletteEditor");
    return false;
  }
  if (m_ZoningDatas.empty()) {
    Log::Error("Zoning Data not found in paletteEditor");
    return false;
  }
  const int count = static_cast<int>(m_ZoningDatas.size());
  // The remainder of a negative number is negative in C++, hence the second step: with 3 zonings,
  // -1 becomes -1, then 2, and stays 2; 5 also gives 2. A null entry in the list makes the method
  // return false without a log line.
  data = m_ZoningDatas[static_cast<std::size_t>(((_ZoningIndex % count) + count) % count)];
  return data != nullptr;
}

void PaletteEditor::LoadPalette() {
  // Stays set afterwards, so later calls of Init try the zoning too.
  m_ZoningEnabled = true;
  Init();
}

void PaletteEditor::Init() {
  // Runs even when a zoning is applied afterwards, so the stored palette index keeps advancing
  // with the levels.
  PickAndUpdatePalette();
  std::shared_ptr<ZoningData> zoning;
  // The flag is tested first so that disabled zoning falls to the palette without logging an
  // error. Enabled zoning with an empty list does log one, then uses the palette as well.
  if (m_ZoningEnabled && GetZoningData(ZoningIndex(), zoning)) {
    ApplyZoningData(*zoning);
  } else {
    ApplyPalette();
  }
}

void PaletteEditor::PickAndUpdatePalette() {
  // An override leaves the stored index and the level of the last change untouched, so the
  // rotation resumes from them once it is removed.
  if (overridePalette) {
    paletteObject = overridePalette;
    return;
  }
  PreferencesStore* prefs = Prefs();
  const GameController* controller = GameController::Instance();
  const int level = controller ? controller->CurrentLevelNumber() : 1;
  // The stored index replaces the authored one; without a store the list starts at 0.
  currentPaletteIndex =
      prefs ? static_cast<int>(prefs->GetInt(HalvikConstants::KEY_PALETTE_INDEX, 0)) : 0;
  const int last = prefs ? static_cast<int>(prefs->GetInt(
                               HalvikConstants::KEY_LAST_PALETTE_CHANGE_LEVEL_NUMBER, 1))
                         : 1;
  // With a change every 5 levels and the last at level 1, level 6 moves to the next palette and
  // records 6, so the next change is due at level 11. A jump over many levels still advances by
  // one palette only.
  if (level - last >= loopPaletteEvery) {
    ++currentPaletteIndex;
    if (prefs) prefs->SetInt(HalvikConstants::KEY_LAST_PALETTE_CHANGE_LEVEL_NUMBER, level);
  }
  // A damaged store may hold a negative index; it starts the list again like one past the end.
  if (currentPaletteIndex >= static_cast<int>(paletteObjects.size()) || currentPaletteIndex < 0)
    currentPaletteIndex = 0;
  paletteObject = paletteObjects.empty()
                      ? nullptr
                      : paletteObjects[static_cast<std::size_t>(currentPaletteIndex)];
  if (prefs) {
    // Written after the wrap, so the store receives an index that was checked against the current
    // list.
    prefs->SetInt(HalvikConstants::KEY_PALETTE_INDEX, currentPaletteIndex);
    prefs->Save();
  }
}

namespace {
void SetColor(const std::shared_ptr<Material>& material, const Color& color) {
  // Unassigned materials are skipped, so a scene may fill in only those it uses.
  if (material) material->SetColor("_Color", color);
}
}  // namespace

void PaletteEditor::ApplyZoningData(const ZoningData& data) {
  RenderSettings& settings = RenderScene::Of(GetWorld()).Settings();
  settings.fogStart = data.m_FogDistanceMin;
  settings.fogEnd = data.m_FogDistanceMax;
  settings.fogColor = data.m_FogColor;
  // Without a main camera the sky is left alone, but fog and cloth colours still apply.
  if (Camera* camera = Camera::Main(GetWorld())) {
    if (data.m_Skybox) {
      camera->SetClear(CameraClear::Sky);
      settings.skyMaterial = data.m_Skybox;
    } else {
      camera->SetClear(CameraClear::SolidColor);
      camera->SetBackgroundColor(data.m_SkyColor);
    }
  }
  SetColor(cowboy1, data.m_ClothTopColor);
  SetColor(cowboy2, data.m_ClothBottomColor);
}

void PaletteEditor::ApplyPalette() {
  const PaletteObject* palette = paletteObject.get();
  // With no palette picked, the scene keeps the colours it has.
  if (!palette) return;
  SetColor(platform1, palette->platform1Color);
  SetColor(platform2, palette->platform2Color);
  SetColor(cowboy1, palette->cowboy1Color);
  SetColor(cowboy2, palette->cowboy2Color);
  SetColor(stick, palette->stickColor);
  SetColor(wall, palette->wallColor);
  RenderScene::Of(GetWorld()).Settings().fogColor = palette->forColor;
  if (palette->waterWithTexture) {
    waterMaterial = waterMaterialWithTexture;
  } else {
    // The authored water object comes first; the level's own water from the controller is the
    // fallback.
    SceneObject* waterObject = water.Get();
    if (!waterObject) {
      const GameController* controller = GameController::Instance();
      if (Water* levelWater = controller ? controller->GetWater() : nullptr)
        waterObject = &levelWater->Object();
    }
    if (MeshRenderer* renderer = waterObject ? waterObject->Get<MeshRenderer>() : nullptr)
      renderer->SetSharedMaterial(waterMaterialWithoutTexture);
    waterMaterial = waterMaterialWithoutTexture;
  }
  // Has to follow the branch above, which decides the material that receives the colour.
  SetColor(waterMaterial, palette->waterColor);
}

}  // namespace ql
