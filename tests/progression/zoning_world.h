// A world for the zoning and palette tests: the shared game world (preferences in a
// temporary folder, simulated publisher services, the controller) with the tween service and
// a game scene holding the event bus and a main camera, and a palette editor with three
// zonings (icons "z0".."z2") and three palettes over shared materials.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/camera.h"
#include "engine/tween/tween_system.h"
#include "game/progression/palette_editor.h"
#include "tests/support/game_world.h"

namespace ql::test {

struct ZoningWorld : ::testing::Test, GameWorld {
  PaletteEditor* editor = nullptr;
  std::shared_ptr<Material> top = std::make_shared<Material>();
  std::shared_ptr<Material> bottom = std::make_shared<Material>();
  std::shared_ptr<Material> deck = std::make_shared<Material>();

  ZoningWorld() : GameWorld("zoning") { Open(); }

  // A fresh run of the game over the same preferences folder.
  void Open() {
    OpenWorld([](World& w) {
      SceneObject& camera = w.CreateObject("Camera");
      camera.SetTag("MainCamera");
      camera.AddComponent<Camera>();
    });
    world->AddService(std::make_unique<TweenSystem>(*world));
    SceneObject& paletteObject = world->CreateObject("PaletteEditor");
    paletteObject.SetActive(false);
    editor = &paletteObject.AddComponent<PaletteEditor>();
    for (int i = 0; i < 3; ++i) {
      auto zoning = std::make_shared<ZoningData>();
      zoning->name = "World" + std::to_string(i);
      zoning->m_ZoningIcon = std::make_shared<Sprite>();
      zoning->m_ZoningIcon->image = "z" + std::to_string(i);
      zoning->m_FogDistanceMin = 10.0f * static_cast<float>(i + 1);
      zoning->m_FogDistanceMax = 100.0f * static_cast<float>(i + 1);
      zoning->m_SkyColor = Color(0.1f * static_cast<float>(i), 0.2f, 0.3f, 1);
      zoning->m_ClothTopColor = Color(1, 0, 0.1f * static_cast<float>(i), 1);
      zoning->m_ClothBottomColor = Color(0, 1, 0.1f * static_cast<float>(i), 1);
      editor->m_ZoningDatas.push_back(zoning);
      auto palette = std::make_shared<PaletteObject>();
      palette->name = "Palette" + std::to_string(i);
      palette->platform1Color = Color(0.1f * static_cast<float>(i + 1), 0, 0, 1);
      editor->paletteObjects.push_back(palette);
    }
    editor->cowboy1 = top;
    editor->cowboy2 = bottom;
    editor->platform1 = deck;
    paletteObject.SetActive(true);
    editor = PaletteEditor::Instance();
  }

  int StoredPalette() {
    return static_cast<int>(Prefs().GetInt(HalvikConstants::KEY_PALETTE_INDEX, -1));
  }
  int StoredChange() {
    return static_cast<int>(
        Prefs().GetInt(HalvikConstants::KEY_LAST_PALETTE_CHANGE_LEVEL_NUMBER, -1));
  }
};

}  // namespace ql::test
