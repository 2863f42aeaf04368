// A small game scene for arrow tests: physics at the game's step, the event bus, the pools,
// slow motion, a haptic device that writes down what it was asked to play, and builders for
// arrows (pooled, fired like the bow fires them), bots made of tagged body parts, walls and
// props.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/default_sounds.h"
#include "engine/core/trace.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/services/haptics.h"
#include "game/enemies/bot.h"
#include "game/hero/arrow.h"
#include "game/hero/explosive_details.h"
#include "game/hero/time_manager.h"
#include "game/progression/particle_manager.h"
#include "game/progression/sound_manager.h"
#include "game/runtime/constants.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"
#include "game/tech/pool_manager.h"
#include "tests/support/game_world.h"

namespace ql::test {

using KestrelPackages::Tech::PoolManager;

// Accepts every rumble, so the game's haptic requests reach the listeners.
struct AcceptingDevice : HapticDevice {
  bool Rumble(float, int) override { return true; }
};

struct ArrowWorld : ::testing::Test, GameWorld {
  static constexpr float kStep = GameConstants::FixedTimeStep;
  static constexpr float kSpeed = 500;  // the bow's release speed

  PoolManager* pools = nullptr;
  TimeManager* slowMotion = nullptr;
  std::vector<HapticKind> haptics;
  std::vector<std::string> events;  // "name" or "name payload"
  struct Blast {
    Vec3 position{0};
    float impactRange = 0;
    bool fromProp = false;  // the details named the explosive that went off
  };
  std::vector<Blast> blasts;
  std::vector<std::string> sounds;  // clip names, in play order
  struct Effect {
    std::string name;
    Vec3 position{0};
  };
  std::vector<Effect> effects;  // spawned by the particle manager

  ArrowWorld() : GameWorld("arrow") {}

  // Everything in the world itself: no scene is loaded.
  void SetUp() override {
    OpenWorld();
    world->Time().SetFixedDeltaTime(kStep);
    PhysicsWorld::Of(*world);
    world->AddService(AudioService::CreateSilent());
    Trace::SetSink([this](std::string_view kind, const nlohmann::json& data) {
      if (kind == "sound") sounds.push_back(data["clip"].get<std::string>());
      if (kind == "effect") {
        const auto& p = data["position"];
        effects.push_back({data["effect"].get<std::string>(),
                           {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()}});
      }
    });
    Haptics& device =
        world->AddService(std::make_unique<Haptics>(std::make_unique<AcceptingDevice>()));
    device.requested.Add([this](HapticKind kind, bool) { haptics.push_back(kind); });
    AddEventBus(*world);
    pools = &world->CreateObject("PoolManager").AddComponent<PoolManager>();
    slowMotion = &world->CreateObject("TimeManager").AddComponent<TimeManager>();
    SceneObject& presentation = world->CreateObject("Presentation");
    presentation.SetActive(false);  // fields first, then creation
    presentation.AddComponent<AudioSource>();
    SoundManager& soundManager = presentation.AddComponent<SoundManager>();
    const SoundBank bank = DefaultSoundBank();
    soundManager.m_ArrowHit = bank.Clip("ArrowHit");
    soundManager.m_ArrowWallHit = bank.Clip("ArrowWallHit");
    soundManager.m_Explosion = bank.Clip("Explosion");
    ParticleManager& effectManager = presentation.AddComponent<ParticleManager>();
    effectManager.m_ExplosiveArrowHit = &EffectTemplate("ExplosiveArrowHit");
    effectManager.m_BowAndArrowChanged = &EffectTemplate("BowAndArrowChanged");
    presentation.SetActive(true);
    for (const char* name :
         {Events::OnArrowHitPuppet, Events::OnExplosiveExploded, Events::OnCrateDestroyed,
          Events::OnDestructibleDestroyed, Events::OnHostageKilled, Events::OnGameOver}) {
      EventManager::StartListening(name, [this, name](const EventPayload& data) {
        events.push_back(name);
        if (const auto* details = std::any_cast<ExplosiveDetails>(&data))
          blasts.push_back(
              {details->position, details->impactRange, !details->reference.IsEmpty()});
      });
    }
  }
  void TearDown() override {
    world.reset();
    Trace::SetSink(nullptr);
  }

  // One frame of one physics step each, in game time.
  void Steps(int count) {
    for (int i = 0; i < count; ++i) world->Step(kStep / world->Time().TimeScale());
  }
  void GameSeconds(float seconds) {
    const double until = world->Time().Time() + seconds;
    while (world->Time().Time() < until) world->Step(kStep);
  }
  float TimeScale() const { return world->Time().TimeScale(); }
  int Count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }
  int HapticCount(HapticKind kind) const {
    return static_cast<int>(std::count(haptics.begin(), haptics.end(), kind));
  }

  // An effect template that counts the copies made of it.
  SceneObject& EffectTemplate(const std::string& name) {
    SceneObject& effect = world->CreateTemplateObject(name);
    effect.AddComponent<ParticleSystem>();
    return effect;
  }

  // An arrow template as authored: a 6-unit shaft with a trigger box, a trail, and a flight
  // effect holder as its first child; on the layer that rays ignore.
  SceneObject& ArrowTemplate(Arrow::Type type) {
    SceneObject& arrow = world->CreateTemplateObject(std::string("Arrow") + EnumName(type));
    arrow.SetLayer(kIgnoreRaycastLayer);
    SceneObject& flight = world->CreateTemplateObject("FlightEffect", &arrow);
    flight.AddComponent<ParticleSystem>();
    arrow.AddComponent<TrailRenderer>();
    auto& shaft = arrow.AddComponent<BoxCollider>();
    shaft.SetSize({0.4f, 0.4f, 6});
    shaft.SetTrigger(true);
    RigidBody& body = arrow.AddComponent<RigidBody>();
    body.SetUseGravity(false);
    Arrow& a = arrow.AddComponent<Arrow>();
    a.arrowType = type;
    a.hitParticle = &EffectTemplate("HitParticle");
    a.lastHitParticle = &EffectTemplate("LastHitParticle");
    a.surfaceHitParticle = &EffectTemplate("SurfaceHitParticle");
    return arrow;
  }
  void Pool(Arrow::Type type, int count = 10) {
    pools->CreatePool(ArrowPoolKey(type), &ArrowTemplate(type), count, true);
  }
  // Taken from its pool, prepared and launched as the bow does.
  Arrow& Fire(Arrow::Type type, const Vec3& from, const Vec3& toward, float speed = kSpeed) {
    if (!pools->PoolExists(ArrowPoolKey(type))) Pool(type);
    SceneObject* instance = pools->GetInstance(ArrowPoolKey(type));
    EXPECT_NE(instance, nullptr);
    Arrow& arrow = *instance->Get<Arrow>();
    arrow.Init();
    arrow.GetTransform().SetPosition(from);
    arrow.Body()->AddForce(glm::normalize(toward - from) * speed, ForceMode::VelocityChange);
    return arrow;
  }
  bool InPool(const Arrow& arrow) const {
    return !arrow.Object().ActiveSelf() &&
           arrow.GetTransform().Parent() == &pools->Object().GetTransform();
  }

  // A standing bot of kinematic body parts tagged "Puppet", facing -z, feet at `at`.
  struct BotParts {
    Bot* bot = nullptr;
    RigidBody* head = nullptr;
    RigidBody* spine = nullptr;
    RigidBody* hips = nullptr;
    RigidBody* arm = nullptr;
  };
  RigidBody& Part(SceneObject& parent, const std::string& bone, const Vec3& at, float radius,
                  float height, CapsuleAxis axis = CapsuleAxis::Y) {
    SceneObject& part = world->CreateObject(std::string(Bot::BODY_PART_PREFIX) + bone, &parent);
    part.SetTag("Puppet");
    part.GetTransform().SetPosition(at);
    if (height <= 2 * radius) {
      part.AddComponent<SphereCollider>().SetRadius(radius);
    } else {
      auto& capsule = part.AddComponent<CapsuleCollider>();
      capsule.SetRadius(radius);
      capsule.SetHeight(height);
      capsule.SetAxis(axis);
    }
    RigidBody& body = part.AddComponent<RigidBody>();
    body.SetKinematic(true);
    return body;
  }
  BotParts MakeBot(const Vec3& at) {
    SceneObject& root = world->CreateObject("Bot");
    root.GetTransform().SetPosition(at);
    BotParts parts;
    parts.bot = &root.AddComponent<Bot>();
    SceneObject& ragdoll = world->CreateObject("Ragdoll", &root);
    parts.hips = &Part(ragdoll, "Hips", at + Vec3(0, 9.5f, 0), 1.6f, 3.4f);
    parts.spine = &Part(ragdoll, "Spine1", at + Vec3(0, 12.5f, 0), 1.7f, 3.6f);
    parts.head = &Part(ragdoll, "Head", at + Vec3(0, 16.2f, 0), 1.2f, 2.4f);
    parts.arm = &Part(ragdoll, "LeftArm", at + Vec3(-2.6f, 13, 0), 0.5f, 3.3f);
    return parts;
  }
  SceneObject& Box(const std::string& name, const std::string& tag, const Vec3& at,
                   const Vec3& size, bool trigger = false) {
    SceneObject& o = world->CreateObject(name);
    o.SetTag(tag);
    o.GetTransform().SetPosition(at);
    auto& box = o.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetTrigger(trigger);
    return o;
  }
};

}  // namespace ql::test
