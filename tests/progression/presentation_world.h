// A world for the presentation services: preferences in a temporary profile folder, the
// silent audio device, input wired to the interface as in a headless run of the program,
// and a trace sink that keeps the sounds played and the effects spawned.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/register_types.h"
#include "engine/assets/asset_library.h"
#include "engine/audio/audio_service.h"
#include "engine/core/trace.h"
#include "engine/input/input_service.h"
#include "engine/prefs/preferences_service.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/flow/game_controller.h"

namespace ql::test {

struct PresentationWorld : ::testing::Test {
  static constexpr float kFrame = 0.01f;
  static constexpr Vec2 kScreen{540, 960};

  std::filesystem::path profile;
  std::unique_ptr<World> world;
  std::unique_ptr<AssetLibrary> library;
  InputService* input = nullptr;
  UiSystem* ui = nullptr;
  GameController* controller = nullptr;
  std::vector<std::string> sounds;   // clip names, in play order
  std::vector<std::string> effects;  // effect names, in spawn order

  PresentationWorld() {
    RegisterAllTypes();
    char pattern[] = "/tmp/ql-progression-XXXXXX";
    profile = mkdtemp(pattern);
    Trace::SetSink([this](std::string_view kind, const nlohmann::json& data) {
      if (kind == "sound") sounds.push_back(data["clip"].get<std::string>());
      if (kind == "effect") effects.push_back(data["effect"].get<std::string>());
    });
    Open();
  }
  ~PresentationWorld() override {
    Close();
    Trace::SetSink(nullptr);
    std::filesystem::remove_all(profile);
  }

  // A new run of the game over the same profile folder.
  void Open() {
    world = std::make_unique<World>();
    world->AddService(std::make_unique<PreferencesService>(profile));
    input = &world->AddService(std::make_unique<InputService>());
    ui = &world->AddService(std::make_unique<UiSystem>(*world));
    UiSystem* interface = ui;
    input->isOverInterface = [interface](Vec2 p) { return interface->IsOverInterface(p); };
    input->fingerDown.Add(
        [interface](const Finger& f) { interface->PointerDown(f.id, f.screenPosition); });
    input->fingerUpdate.Add(
        [interface](const Finger& f) { interface->PointerMove(f.id, f.screenPosition); });
    input->fingerUp.Add(
        [interface](const Finger& f) { interface->PointerUp(f.id, f.screenPosition); });
    input->SetScreenSize(kScreen, kScreen);
    ui->SetScreenSize(static_cast<int>(kScreen.x), static_cast<int>(kScreen.y));
    world->AddService(AudioService::CreateSilent());
    library = std::make_unique<AssetLibrary>(*world, QL_SOURCE_DATA_DIR);
    controller = GameController::Instance();
  }
  void Close() {
    library.reset();
    world.reset();
  }

  // A copy of a template of the game's data, live in the world.
  SceneObject& FromData(std::string_view path) {
    SceneObject* original = library->Template(path);
    for (const DataProblem& p : library->Problems()) ADD_FAILURE() << p.ToString();
    EXPECT_NE(original, nullptr) << path;
    if (!original) return world->CreateObject("missing");
    return world->Instantiate(*original);
  }

  void Run(float seconds) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < frames; ++i) world->Step(kFrame);
  }

  // A tap (down, then up two frames later) at a screen point.
  void Tap(Vec2 at) {
    input->InjectDown(InputSource::Script, 1, at);
    Run(2 * kFrame);
    input->InjectUp(InputSource::Script, 1, at);
    Run(2 * kFrame);
  }
  // The centre of an interface element on screen (after a layout).
  Vec2 CentreOf(const SceneObject& element) {
    ui->Layout();
    const auto corners = element.Get<UiRect>()->ScreenCorners();
    return (corners[0] + corners[2]) * 0.5f;
  }
};

}  // namespace ql::test
