// A world for the zoning and palette tests: preferences in a temporary folder, a game scene
// with the event bus, a main camera and the tween service, the controller, and a palette
// editor with three zonings (icons "z0".."z2") and three palettes over shared materials.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/prefs/preferences_service.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_system.h"
#include "game/flow/game_controller.h"
#include "game/progression/palette_editor.h"
#include "game/register_game_types.h"
#include "game/runtime/event_delegate_manager.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql::test {

struct ZoningWorld : ::testing::Test {
  std::filesystem::path dir;
  std::unique_ptr<World> world;
  std::shared_ptr<SimulatedPublisher> publisher;
  GameController* controller = nullptr;
  PaletteEditor* editor = nullptr;
  std::shared_ptr<Material> top = std::make_shared<Material>();
  std::shared_ptr<Material> bottom = std::make_shared<Material>();
  std::shared_ptr<Material> deck = std::make_shared<Material>();

  ZoningWorld() {
    RegisterGameTypes();
    char pattern[] = "/tmp/ql-zoning-XXXXXX";
    dir = mkdtemp(pattern);
    PublisherSettings settings;
    settings.analyticsLog = dir / "analytics.jsonl";
    publisher = std::make_shared<SimulatedPublisher>(settings);
    KestrelSdk::SetServices(publisher);
    Open();
  }
  ~ZoningWorld() override {
    world.reset();
    KestrelSdk::SetServices(nullptr);
    std::filesystem::remove_all(dir);
  }

  // A fresh run of the game over the same preferences folder.
  void Open() {
    world.reset();
    world = std::make_unique<World>();
    world->AddService(std::make_unique<PreferencesService>(dir));
    world->AddService(std::make_unique<TweenSystem>(*world));
    world->SetSceneBuilder([](World& w, int index) {
      if (index != 1) return;
      SceneObject& bus = w.CreateObject("Bus");
      bus.AddComponent<EventManager>();
      bus.AddComponent<EventDelegateManager>();
      SceneObject& camera = w.CreateObject("Camera");
      camera.SetTag("MainCamera");
      camera.AddComponent<Camera>();
    });
    controller = GameController::Instance();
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

  PreferencesStore& Prefs() { return world->Service<PreferencesService>()->Store(); }
  // Builds the game scene for a level, as a player reaching it would.
  void Play(int level) {
    Prefs().SetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, level);
    world->LoadSceneNow(1);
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
