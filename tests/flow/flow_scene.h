// A game scene for the checkpoint, finish-line and screen tests: the event bus, the
// checkpoint interface with its panel and title, the hero, a finish line at the end of a
// straight path, and the screen controller with its screens. Publisher calls are counted,
// and interstitials can be held open to show that the flow waits for them.
#pragma once

#include <gtest/gtest.h>

#include "engine/input/input_service.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/ui_button.h"
#include "game/flow/check_point.h"
#include "game/flow/finish_line.h"
#include "game/flow/screen_controller.h"
#include "game/flow/success_view.h"
#include "game/flow/ui_check_point_controller.h"
#include "game/hero/camp_fire.h"
#include "game/hero/door.h"
#include "game/progression/particle_manager.h"
#include "game/runtime/development_mode.h"
#include "tests/flow/level_fixture.h"
#include "tests/support/game_world.h"

namespace ql::test {

class CountingPublisher : public SimulatedPublisher {
 public:
  using SimulatedPublisher::SimulatedPublisher;
  int interstitials = 0, crossPromoShown = 0, crossPromoHidden = 0;
  bool holdInterstitials = false;
  std::function<void()> heldInterstitial;

  void ShowInterstitial(std::function<void()> onComplete) override {
    ++interstitials;
    if (holdInterstitials) {
      heldInterstitial = std::move(onComplete);
    } else if (onComplete) {
      onComplete();
    }
  }
  void ShowCrossPromo() override { ++crossPromoShown; }
  void HideCrossPromo() override { ++crossPromoHidden; }
};

// Answers the debug gesture as the debug canvas handler would.
struct CameraSettingsProbe : Component {
  int shown = 0;
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>&) override {
    if (operation != ScreenController::kShowCameraSettings) return false;
    ++shown;
    return true;
  }
};

struct FlowScene : ::testing::Test, GameWorldWith<CountingPublisher> {
  InputService* input = nullptr;
  int gameLoads = 0;
  bool loadDebugScene = true;
  bool development = false;  // a run with --debug-menu

  // Scene parts, refreshed on every load of the game scene.
  Ref<UICheckPointController> checkpointUi;
  Ref<FadeGroup> panel;
  Ref<SceneObject> title, returnButton;
  Ref<ScreenController> screens;
  Ref<SceneObject> hint, success, failure, failureDefault, failureHostage, promo, rescued;
  Ref<UiButton> continueButton;
  Ref<CameraSettingsProbe> probe;
  Ref<FinishLine> finish;
  Ref<SceneObject> confettiTemplate;
  Ref<ParticleSystem> portal;

  FlowScene() : GameWorldWith("screens") {}

  void Open(const std::string& cohort = "", bool ads = true) {
    PublisherSettings settings;
    settings.cohort = cohort;
    settings.adsEnabled = ads;
    UsePublisher(settings);
    OpenWorld([this](World& w) { BuildGameScene(w); });
    input = &world->AddService(std::make_unique<InputService>());
    if (development) world->AddService(std::make_unique<DevelopmentMode>());
    // The top tenth of the screen is interface.
    input->isOverInterface = [](Vec2 p) { return p.y > 900; };
    world->AddService(std::make_unique<TweenSystem>(*world));
    SceneObject& confetti = world->CreateTemplateObject("ConfettiExplosion");
    confetti.AddComponent<ParticleSystem>().ApplyPreset(ParticlePreset::Confetti);
    confettiTemplate = &confetti;
    UseLevels({Level({Variant(1000)}), Level({Variant(1000)}), Level({Variant(1000)})});
  }

  // After the bus.
  void BuildGameScene(World& w) {
    ++gameLoads;
    SceneObject& effects = w.CreateObject("ParticleManager");
    effects.SetActive(false);
    effects.AddComponent<ParticleManager>().m_ConfettiExplosion = confettiTemplate.Get();
    effects.SetActive(true);

    SceneObject& ui = w.CreateObject("CheckpointUI");
    SceneObject& titleObject = w.CreateObject("Title", &ui);
    SceneObject& panelObject = w.CreateObject("Panel", &ui);
    panel = &panelObject.AddComponent<FadeGroup>();
    title = &titleObject;
    returnButton = &w.CreateObject("ReturnButton", &ui);
    // The fields are set before the interface wakes, as the data loader does.
    ui.SetActive(false);
    UICheckPointController& controllerUi = ui.AddComponent<UICheckPointController>();
    controllerUi.m_CanvasGroup = panel.Get();
    controllerUi.m_Title = &titleObject;
    controllerUi.m_ReturnButton = returnButton.Get();
    ui.SetActive(true);
    checkpointUi = &controllerUi;

    SceneObject& hero = w.CreateObject("Hero");
    hero.SetTag("Player");
    hero.GetTransform().SetPosition({0, 0, -500});
    hero.AddComponent<Hero>();

    SceneObject& screenObject = w.CreateObject("Screens");
    screenObject.SetActive(false);
    auto part = [&](const char* name, SceneObject* parent = nullptr) {
      SceneObject& o = w.CreateObject(name, parent ? parent : &screenObject);
      o.SetActive(false);
      return Ref<SceneObject>(&o);
    };
    hint = part("Hint");
    success = part("Success");
    failure = part("Failure");
    failureDefault = part("Default", failure.Get());
    failureDefault->SetActive(true);
    failureHostage = part("HostageKilled", failure.Get());
    promo = part("CrossPromo");
    rescued = part("Rescued");
    SceneObject& continueObject = w.CreateObject("Continue", success.Get());
    continueButton = &continueObject.AddComponent<UiButton>();
    continueButton->calls.push_back({&screenObject, "ReloadScene", {}});
    SuccessView& view = success->AddComponent<SuccessView>();
    view.m_ContinueButton = continueButton.Get();
    ScreenController& sc = screenObject.AddComponent<ScreenController>();
    sc.onboarding = hint.Get();
    sc.gameOverSuccess = success.Get();
    sc.gameOverFailure = failure.Get();
    sc.gameOverDefaultUI = failureDefault.Get();
    sc.gameOverHostageKilledUI = failureHostage.Get();
    sc.crossPromoCanvas = promo.Get();
    sc.hostageRescuedText = rescued.Get();
    sc.m_SuccessView = &view;
    sc.loadDebugScene = loadDebugScene;
    probe = &screenObject.AddComponent<CameraSettingsProbe>();
    screenObject.SetActive(true);
    screens = &sc;

    // The finish gate near the end of the path, its portal hidden until it is targeted.
    SceneObject& gate = w.CreateObject("FinishLine");
    gate.GetTransform().SetPosition({0, 0, 450});
    gate.SetActive(false);
    SceneObject& portalObject = w.CreateObject("Portal", &gate);
    portalObject.GetTransform().SetLocalPosition({0, 15, 10});
    portal = &portalObject.AddComponent<ParticleSystem>();
    Door& gateDoor = gate.AddComponent<Door>();
    gateDoor.m_LeftDoor = &w.CreateObject("LeftDoor", &gate);
    gateDoor.m_RightDoor = &w.CreateObject("RightDoor", &gate);
    FinishLine& line = gate.AddComponent<FinishLine>();
    line.m_WavePortalBlue = portal.Get();
    gate.SetActive(true);
    finish = &line;
  }
  // Confetti bursts in the scene.
  int Confetti() const {
    int n = 0;
    for (const ParticleSystem* p : world->FindAll<ParticleSystem>())
      n += p->Preset() == ParticlePreset::Confetti ? 1 : 0;
    return n;
  }

  void Play(int level) {
    GameWorldWith::Play(level);
    world->Step(0.01f);  // first frame: Start
  }
  void RunSeconds(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5f); ++i) world->Step(0.01f);
  }
  void Tap(Vec2 at) {
    input->InjectDown(InputSource::Script, 1, at);
    world->Step(0.01f);
    input->InjectUp(InputSource::Script, 1, at);
    world->Step(0.01f);
  }
  // A door with both leaves under parent, at depth z.
  static Door& MakeDoor(World& w, SceneObject& parent, const char* name, float z) {
    SceneObject& d = w.CreateObject(name, &parent);
    d.GetTransform().SetLocalPosition({0, 0, z});
    Door& door = d.AddComponent<Door>();
    door.m_LeftDoor = &w.CreateObject("LeftDoor", &d);
    door.m_RightDoor = &w.CreateObject("RightDoor", &d);
    return door;
  }
};

}  // namespace ql::test
