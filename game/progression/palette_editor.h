// PaletteEditor: decides how each level looks. Every few levels it moves to the next zoning
// (sky, fog, the bots' clothes, the props of the level's placeholders); independently it
// picks a colour palette every few levels, which colours the shared materials when no zoning
// is available. The game controller calls LoadPalette while it builds each level.
// Persistent: the palette index and the level of its last change live in the preferences;
// the zoning follows from the level number every time.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/material.h"
#include "game/progression/palette_object.h"
#include "game/progression/zoning_data.h"
#include "game/runtime/singleton.h"

namespace ql {

class PreferencesStore;

class PaletteEditor : public SingletonInstance<PaletteEditor> {
 public:
  int m_NbStepToNextZoning = 5;  // levels per zoning
  int loopPaletteEvery = 5;      // levels between palette changes
  std::vector<std::shared_ptr<PaletteObject>> paletteObjects;
  std::shared_ptr<PaletteObject> overridePalette;
  int currentPaletteIndex = 0;
  bool m_ZoningEnabled = false;
  int m_ZoningIndex = -1;  // 0 or more forces that zoning; negative follows the level number
  std::vector<std::shared_ptr<ZoningData>> m_ZoningDatas;
  std::shared_ptr<Material> platform1, platform2, cowboy1, cowboy2, stick, wall;
  std::shared_ptr<Material> waterMaterialWithTexture, waterMaterialWithoutTexture;
  Ref<SceneObject> water;  // optional: the level's own water is used when this is empty
  std::shared_ptr<Material> waterMaterial;

  void LoadPalette();
  void Init();
  void PickAndUpdatePalette();
  void ApplyPalette();
  void ApplyZoningData(const ZoningData& data);
  // False (with an error in the log) while zoning is off or no zoning is authored.
  bool GetZoningData(int _ZoningIndex, std::shared_ptr<ZoningData>& data) const;

  int NbStepToNextZoning() const { return m_NbStepToNextZoning; }
  void SetNbStepToNextZoning(int steps) { m_NbStepToNextZoning = steps; }
  const PaletteObject* CurrentPaletteObject() const { return paletteObject.get(); }
  int CurrentLevelIndex() const;
  int ZoningIndex() const;
  // Null when no zoning is authored (or a forced index is past the list).
  const ZoningData* CurrentZoningData() const;
  const ZoningData* NextZoningData() const;
  const ZoningData* PreviousZoningData() const;
  // Levels played in the current zoning, 1 to NbStepToNextZoning; its first level reads full.
  int ZoningProgress() const;

  static void DeclareFields(FieldList<PaletteEditor>& f);

 private:
  PreferencesStore* Prefs() const;
  int StepsPerZoning() const;
  const ZoningData* ZoningAt(int index) const;

  std::shared_ptr<PaletteObject> paletteObject;
};

}  // namespace ql
