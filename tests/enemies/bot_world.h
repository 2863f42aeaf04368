// A small world for the bots' tests: the event bus, a floor with its top at height 0, the
// hero (tagged "Player") far away unless moved, the water, and bots copied from the shipped
// templates. Arrows are handed to the bots the way the arrow does it, death type first.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/register_types.h"
#include "engine/assets/asset_library.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "game/enemies/bot.h"
#include "game/enemies/i_bot_state.h"
#include "game/flow/water.h"
#include "game/runtime/event_delegate_manager.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"

namespace ql::test {

struct BotWorld : ::testing::Test {
  static constexpr float kFrame = 1.0f / 60;

  std::unique_ptr<World> world;
  std::unique_ptr<AssetLibrary> library;
  SceneObject* hero = nullptr;
  SceneObject* water = nullptr;
  SceneObject* floor = nullptr;
  std::vector<std::pair<BotState, BotState>> changes;
  std::vector<std::string> events;  // bus events as they come, by name
  std::vector<SceneObject*> deadObjects;
  std::vector<Bot*> brokenBots;
  std::vector<bool> finalShots;

  void SetUp() override {
    RegisterAllTypes();
    world = std::make_unique<World>();
    world->Time().SetFixedDeltaTime(0.015f);
    PhysicsWorld::Of(*world);
    library = std::make_unique<AssetLibrary>(*world, QL_SOURCE_DATA_DIR);
    SceneObject& bus = world->CreateObject("Bus");
    bus.AddComponent<EventManager>();
    bus.AddComponent<EventDelegateManager>();
    floor = &world->CreateObject("Floor");
    floor->SetTag("Surface");
    floor->GetTransform().SetPosition({0, -5, 0});
    floor->AddComponent<BoxCollider>().SetSize({600, 10, 600});
    hero = &world->CreateObject("Hero");
    hero->SetTag("Player");
    hero->GetTransform().SetPosition({0, 0, -400});
    water = &world->CreateObject("Water");
    water->AddComponent<Water>();
    water->GetTransform().SetPosition({0, -15, 0});
    EventManager::StartListening(Events::OnBotDead, [this](const EventPayload& data) {
      events.push_back(Events::OnBotDead);
      if (auto* o = std::any_cast<SceneObject*>(&data)) deadObjects.push_back(*o);
    });
    EventManager::StartListening(Events::OnBotDyingBecaseOfFrostBreak,
                                 [this](const EventPayload& data) {
                                   events.push_back(Events::OnBotDyingBecaseOfFrostBreak);
                                   if (auto* c = std::any_cast<Component*>(&data))
                                     brokenBots.push_back(dynamic_cast<Bot*>(*c));
                                 });
    EventManager::StartListening(Events::OnBotHitWithFinalShot, [this](const EventPayload& data) {
      events.push_back(Events::OnBotHitWithFinalShot);
      if (auto* b = std::any_cast<bool>(&data)) finalShots.push_back(*b);
    });
  }
  void TearDown() override {
    Bot::OnBotKill.Clear();
    library.reset();
    world.reset();
  }

  // A bot from a shipped template, placed and through its first frame.
  Bot& MakeBot(const std::string& stem = "bot_default_a", Vec3 at = {0, 0, 0}) {
    SceneObject* original = library->Template("templates/bots/" + stem + ".json");
    EXPECT_NE(original, nullptr) << stem;
    SceneObject& copy = world->Instantiate(*original, at, Quat(1, 0, 0, 0));
    Bot* bot = copy.Get<Bot>();
    bot->onBotStateChange.Add(
        [this](BotState from, BotState to) { changes.emplace_back(from, to); });
    Run(kFrame);
    return *bot;
  }
  void Run(float seconds) {
    const int frames = std::max(1, static_cast<int>(std::lround(seconds / kFrame)));
    for (int i = 0; i < frames; ++i) world->Step(kFrame);
  }
  void StartGame() { EventManager::TriggerEvent(Events::OnGameStarted); }
  void HeroAt(Vec3 at) { hero->GetTransform().SetPosition(at); }

  RigidBody& Part(Bot& bot, std::string_view bone) {
    RigidBody* body =
        bot.GetPuppet()->PartBody(std::string(Bot::BODY_PART_PREFIX) + std::string(bone));
    EXPECT_NE(body, nullptr) << bone;
    return *body;
  }
  // An arrow of that type on that part, with the death type the arrow records before it
  // hands the hit over.
  Arrow& Shoot(Bot& bot, std::string_view bone, Arrow::Type type = Arrow::Type::Default) {
    SceneObject& o = world->CreateObject("Arrow");
    o.AddComponent<RigidBody>().SetUseGravity(false);
    Arrow& arrow = o.AddComponent<Arrow>();
    arrow.arrowType = type;
    RigidBody& part = Part(bot, bone);
    if (bot.IsHitAtPartTerminal(&part)) {
      if (bot.GetBotState() == BotState::Hit) bot.SetDeathType(DeathType::AERIAL);
      bot.SetDeathType(DeathType::LOW_HEALTH);
    } else if (Bot::IsHeadPart(&part)) {
      bot.SetDeathType(DeathType::HEAD_SHOT);
    }
    bot.HandleArrowHit(arrow, &part);
    return arrow;
  }
  // A real arrow in flight, launched as the bow does: from a point toward another at the
  // bow's release speed. Its template is a trigger shaft on the layer rays ignore.
  Arrow& Fire(Arrow::Type type, const Vec3& from, const Vec3& toward) {
    if (!arrowTemplate) {
      arrowTemplate = &world->CreateTemplateObject("Arrow");
      arrowTemplate->SetLayer(kIgnoreRaycastLayer);
      auto& shaft = arrowTemplate->AddComponent<BoxCollider>();
      shaft.SetSize({0.4f, 0.4f, 6});
      shaft.SetTrigger(true);
      arrowTemplate->AddComponent<RigidBody>().SetUseGravity(false);
      arrowTemplate->AddComponent<Arrow>();
    }
    SceneObject& copy = world->Instantiate(*arrowTemplate);
    Arrow& arrow = *copy.Get<Arrow>();
    arrow.arrowType = type;
    arrow.Init();
    arrow.GetTransform().SetPosition(from);
    arrow.GetTransform().SetRotation(LookRotation(toward - from));
    arrow.Body()->AddForce(glm::normalize(toward - from) * 500.0f, ForceMode::VelocityChange);
    return arrow;
  }
  SceneObject* arrowTemplate = nullptr;

  // Runs until the bot is recorded Dead (or the time is up); true if it died.
  bool RunUntilDead(Bot& bot, float seconds) {
    for (float t = 0; t < seconds; t += kFrame) {
      if (bot.GetBotState() == BotState::Dead) return true;
      world->Step(kFrame);
    }
    return bot.GetBotState() == BotState::Dead;
  }
  std::size_t Count(std::string_view name) const {
    return static_cast<std::size_t>(std::count(events.begin(), events.end(), name));
  }
};

// A bot world with a main camera on a 540x960 screen, for what a character may be seen from.
// It starts looking from behind the hero (0, 40, -450) at the floor's middle.
template <class Base>
struct WithMainCamera : Base {
  SceneObject* camera = nullptr;

  void SetUp() override {
    Base::SetUp();
    RenderScene::Of(*this->world).SetScreenSize(540, 960);
    camera = &this->world->CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    LookFrom({0, 40, -450}, {0, 10, 0});
  }
  void LookFrom(const Vec3& at, const Vec3& toward) {
    camera->GetTransform().SetPosition(at);
    camera->GetTransform().SetRotation(LookRotation(toward - at));
  }
};

}  // namespace ql::test
