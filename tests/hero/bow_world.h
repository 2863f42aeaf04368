// A small world for the bow's tests: a camera behind and above the player, who carries an
// arrow manager with a default and a combo entry (pooled arrow templates, a bow model with
// its animator and the nocked arrow), the bow and the archer on a body pivot. Haptics go to a
// test device, sound to the silent audio service; taps are injected as touches.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animation_state_machine.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"
#include "engine/input/input_service.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "engine/services/haptics.h"
#include "engine/tween/tween_system.h"
#include "game/hero/archer.h"
#include "game/hero/arrow_manager.h"
#include "game/hero/bow.h"
#include "game/runtime/events.h"
#include "game/tech/pool_manager.h"
#include "tests/support/game_world.h"

namespace ql::test {

using KestrelPackages::Tech::PoolManager;

// Produces no vibration and keeps no record itself. Requests are collected through
// Haptics::requested in SetUp.
struct RecordingHaptics : HapticDevice {
  bool Rumble(float, int) override { return true; }
};

// Builds a controller with the parameters that the bows and the archer set, and a single Idle
// state without transitions. As no transition uses up a trigger, it stays set until code resets
// it, which lets tests read it several frames later.
inline std::shared_ptr<AnimationController> TriggerController() {
  auto c = std::make_shared<AnimationController>();
  for (const char* t : {"Load", "Release", "Run", "Pause", "ToPause"})
    c->parameters.push_back({t, AnimParameterKind::Trigger});
  for (const char* b : {"isRunning", "isPunching_Left"})
    c->parameters.push_back({b, AnimParameterKind::Bool});
  AnimLayer layer;
  layer.name = "Base";
  layer.defaultState = "Idle";
  layer.states.push_back({});
  layer.states.back().name = "Idle";
  c->layers.push_back(layer);
  // A gtest ASSERT would not compile here, because it needs a function returning void.
  EXPECT_TRUE(c->Validate().empty());
  return c;
}

// Fixture that owns the scene and the helpers to play it. SetUp fills the pointers below, so a
// derived fixture has to call it before using them.
struct BowWorld : ::testing::Test, GameWorld {
  static constexpr float kDt = 1.0f / 60;
  InputService* input = nullptr;
  Haptics* haptics = nullptr;
  std::vector<HapticKind> haptic;
  std::vector<bool> gameOver;
  // Shared by several animators, but each keeps its own trigger values: Release can be set on the
  // bow model and not on the body.
  std::shared_ptr<AnimationController> triggers = TriggerController();
  // Filled by the scene
  Bow* bow = nullptr;
  Archer* archer = nullptr;
  Hero* hero = nullptr;
  ArrowManager* arrows = nullptr;
  SceneObject* player = nullptr;
  SceneObject* pivot = nullptr;
  SceneObject* man = nullptr;
  SceneObject* nocked = nullptr;
  AnimationStateMachine* body = nullptr;
  AnimationStateMachine* bowModel = nullptr;
  SceneObject* releaseEffect = nullptr;
  AudioSource* woosh = nullptr;
  Camera* camera = nullptr;

  BowWorld() : GameWorld("bow") {}

  // The services are added before the scene loads, so its components find them from their first
  // frame. The pools come last, as they need the arrow templates that BuildScene makes.
  void SetUp() override {
    OpenWorld([this](World& w) { BuildScene(w); });
    // Same length as kDt, so that physics steps and frames keep pace.
    world->Time().SetFixedDeltaTime(1.0f / 60);
    input = &world->AddService(std::make_unique<InputService>());
    PhysicsWorld::Of(*world);
    world->AddService(std::make_unique<TweenSystem>(*world));
    world->AddService(AudioService::CreateSilent());
    haptics = &world->AddService(std::make_unique<Haptics>(std::make_unique<RecordingHaptics>()));
    haptics->requested.Add([this](HapticKind kind, bool) { haptic.push_back(kind); });
    RenderScene::Of(*world).SetScreenSize(540, 960);
    input->SetScreenSize({540, 960});
    // A single straight section, with its path running from z = 0 to z = 400.
    auto variant = std::make_shared<SectionVariant>();
    variant->bounds = {10, 10, 400};
    variant->pathPoints = {{Vec3(0, 0, 0)}, {Vec3(0, 0, 400)}};
    auto level = std::make_shared<LevelObjectV2>();
    level->sections.push_back({variant, Vec3(0)});
    UseLevels({level});
    BeforeLoad();
    world->LoadSceneNow(1);
    // Stops the controller's routines started so far, so they don't act during a test's frames.
    controller->StopAllRoutines();
    for (Arrow::Type type : {Arrow::Type::Default, Arrow::Type::Combo1}) {
      const std::string key = ArrowPoolKey(type);
      // A pool that already exists under the key is kept. Combo1 gets 15 arrows because a shot
      // takes three, enough for five shots.
      if (!Pools().PoolExists(key))
        Pools().CreatePool(key, &ArrowTemplate(type), type == Arrow::Type::Combo1 ? 15 : 10, true);
    }
    // Records each outcome in order, including events a test sends itself. The payload must hold a
    // bool, otherwise any_cast throws.
    EventManager::StartListening(Events::OnGameOver, [this](const EventPayload& d) {
      gameOver.push_back(std::any_cast<bool>(d));
    });
  }
  // Services a test adds before the game scene loads.
  virtual void BeforeLoad() {}

  // Indexed by the value of Arrow::Type. BuildScene fills only Default and Combo1, so
  // ArrowTemplate may be called for these two alone, and only once the scene is built.
  SceneObject* arrowTemplates[4] = {};
  SceneObject& ArrowTemplate(Arrow::Type type) { return *arrowTemplates[static_cast<int>(type)]; }

  // After the bus.
  void BuildScene(World& w) {
    w.CreateObject("Pools").AddComponent<PoolManager>();
    SceneObject& cam = w.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.GetTransform().SetPosition({0, 20, -60});
    camera = &cam.AddComponent<Camera>();

    for (Arrow::Type type : {Arrow::Type::Default, Arrow::Type::Combo1}) {
      SceneObject& a = w.CreateTemplateObject(std::string("Arrow") + EnumName(type));
      RigidBody& rb = a.AddComponent<RigidBody>();
      // Without gravity an arrow keeps its launch velocity, so tests can still compare its
      // direction several frames after the shot.
      rb.SetUseGravity(false);
      rb.SetFastMover(true);
      a.AddComponent<SphereCollider>().SetTrigger(true);
      a.AddComponent<Arrow>().arrowType = type;
      arrowTemplates[static_cast<int>(type)] = &a;
    }
    releaseEffect = &w.CreateTemplateObject("ReleaseEffect");

    // Assembled inactive, so that the arrow manager wakes with its entries in place.
    player = &w.CreateObject("Player");
    player->SetActive(false);
    player->SetTag("Player");
    player->SetLayer(14);
    pivot = &w.CreateObject("Body", player);
    // This height and the opposite offset of the man below cancel out, which puts the man at the
    // player's own height while the body turns around a point 13.09 above it.
    pivot->GetTransform().SetLocalPosition({0, 13.09026f, 0});
    man = &w.CreateObject("Man", pivot);
    man->GetTransform().SetLocalPosition({0, -13.09026f, 0});
    body = &man->AddComponent<AnimationStateMachine>();
    body->SetController(triggers);
    SceneObject& model = w.CreateObject("BowModel", man);
    model.GetTransform().SetLocalPosition({0, 12, 2});
    bowModel = &model.AddComponent<AnimationStateMachine>();
    bowModel->SetController(triggers);
    nocked = &w.CreateObject("DisplayArrow", &model);
    SceneObject& sound = w.CreateObject("Woosh", player);
    woosh = &sound.AddComponent<AudioSource>();
    woosh->clip = std::make_shared<SoundClip>();
    woosh->clip->name = "TestWoosh";
    woosh->clip->layers.push_back({});
    // Lasts longer than the tenth of a second the bow lets it play, so a test can tell a cut from
    // a natural end.
    woosh->clip->layers.back().sustain = 0.5f;

    arrows = &player->AddComponent<ArrowManager>();
    // Both arrow types share the nocked arrow, the bow model and the release effect; they differ
    // only in the arrow template.
    for (Arrow::Type type : {Arrow::Type::Default, Arrow::Type::Combo1}) {
      ArrowManager::ArrowDetails details;
      details.arrow = ArrowTemplate(type).Get<Arrow>();
      details.displayArrow = nocked;
      details.bowArrowParent = &model;
      details.arrowReleaseParticle = releaseEffect;
      arrows->arrowPairs.push_back(details);
    }
    bow = &player->AddComponent<Bow>();
    bow->man = man;
    bow->arrowReleaseVelocity = 400;
    // Leaves out layer 14, the player's own, so that a tap's ray passes through the player and the
    // touch volume.
    bow->raycastLayers = kDefaultRaycastLayers & ~LayerBit(14);
    bow->wooshAudio = woosh;
    bow->targetBoardLayer = LayerBit(8);
    bow->puppetLayer = LayerBit(9);
    hero = &player->AddComponent<Hero>();
    archer = &player->AddComponent<Archer>();
    // The same animator that the bow triggers on the man, so a Release found on it can come from
    // either of them.
    archer->animator = body;
    player->SetActive(true);
  }

  PoolManager& Pools() { return *PoolManager::Instance(); }
  // Arrows of this type taken from the pool and not yet returned; 0 if there is no such pool.
  std::size_t Busy(Arrow::Type type) {
    const PoolManager::Pool* pool = Pools().FindPool(ArrowPoolKey(type));
    return pool ? pool->m_BusyInstances.size() : 0;
  }
  // Unlike Busy, this needs the pool to exist.
  std::vector<Arrow*> BusyArrows(Arrow::Type type) {
    std::vector<Arrow*> out;
    for (const Ref<SceneObject>& o : Pools().FindPool(ArrowPoolKey(type))->m_BusyInstances)
      out.push_back(o.Get()->Get<Arrow>());
    return out;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Step(kDt);
  }
  // Runs frames until the game time has advanced by at least seconds.
  void Seconds(float seconds) {
    // The small margin absorbs rounding in the summed frame times, which could otherwise cost one
    // more frame. A wait of 0.05 s is exactly 3 frames, while 0.07 s becomes 5 frames, or 0.083 s.
    const double end = world->Time().Time() + seconds - 1e-6;
    while (world->Time().Time() < end) world->Step(kDt);
  }
  // Waits at most 60 frames, one second. On failure the ASSERT leaves only this helper, and the
  // calling test runs on.
  void ReadyBow() {
    for (int i = 0; i < 60 && bow->GetBowState() != BowState::ReadyToFire; ++i) Frames(1);
    ASSERT_EQ(bow->GetBowState(), BowState::ReadyToFire);
  }
  // Sizes are full extents, so the face towards the camera lies half the depth before the given
  // position.
  SceneObject& Box(const char* name, Vec3 at, Vec3 size, int layer = 0,
                   const char* tag = "Untagged") {
    SceneObject& o = world->CreateObject(name);
    o.SetLayer(layer);
    o.SetTag(tag);
    o.GetTransform().SetPosition(at);
    o.AddComponent<BoxCollider>().SetSize(size);
    return o;
  }
  // Drops the depth: a tap here hits whatever comes first on the camera ray through the point.
  Vec2 ScreenOf(Vec3 point) {
    const Vec3 p = camera->WorldToScreenPoint(point);
    return {p.x, p.y};
  }
  // A touch that goes down this frame (delivered at the next frame's start) and rises after.
  void Tap(Vec2 point) {
    // A new id for each tap, shared by its down and up, keeps successive touches apart.
    static std::int64_t contact = 0;
    input->InjectDown(InputSource::Touch, ++contact, point);
    input->InjectUp(InputSource::Touch, contact, point);
    Frames(1);
  }
};

}  // namespace ql::test
