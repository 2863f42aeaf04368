// 40 bots walking toward the hero on active ragdolls, in level 1 as the game builds it (a
// wide deck under them keeps them on their feet). Each iteration is one frame of 1/60 s.
// "BotLogic" times only the bots' own per-frame and per-physics-step work; "BotLogicAndPhysics"
// times the whole frame (bots, ragdolls, animation, Bullet and the rest of the level).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "app/register_types.h"
#include "bench/game_world.h"
#include "engine/assets/asset_library.h"
#include "engine/physics/box_collider.h"
#include "engine/prefs/preferences_service.h"
#include "game/enemies/bot.h"
#include "game/flow/game_controller.h"
#include "game/hero/hero.h"
#include "game/runtime/events.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql {
namespace {
using Clock = std::chrono::steady_clock;

constexpr int kBots = 40;
constexpr float kFrame = 1.0f / 60;

void WalkingBots(benchmark::State& state) {
  const bool withPhysics = state.range(0) != 0;
  RegisterAllTypes();
  {
    BenchGameWorld game(kFrame);
    World& world = game.world;
    AssetLibrary& library = game.library;
    Hero* hero = world.FindFirst<Hero>();
    SceneObject* bot = library.Template("templates/bots/bot_default_a.json");
    if (!hero || !bot) {
      state.SkipWithError("no hero or no bot template");
      return;
    }
    hero->SetEnabled(false);  // he stands: the bots come to him
    const Vec3 at = hero->GetTransform().Position();
    game.AddDeckUnder(at);
    std::vector<Bot*> bots;
    for (int i = 0; i < kBots; ++i) {
      const float angle = glm::two_pi<float>() * static_cast<float>(i) / kBots;
      const float radius = 150 + static_cast<float>(i % 4) * 10;
      SceneObject& copy = world.Instantiate(
          *bot, at + Vec3(std::sin(angle) * radius, 0, std::cos(angle) * radius), Quat(1, 0, 0, 0));
      bots.push_back(copy.Get<Bot>());
      bots.back()->SetStartWalkingDistance(200);
    }
    world.Step(kFrame);
    EventManager::TriggerEvent(Events::OnGameStarted);
    world.Step(kFrame);
    // From here the bots' work is driven by hand, so that it can be timed apart.
    for (Bot* b : bots) b->SetEnabled(false);
    double logicSeconds = 0;
    double frameSeconds = 0;
    int walking = 0;
    for (auto _ : state) {
      const auto t0 = Clock::now();
      for (Bot* b : bots) b->FixedUpdate();
      const auto t1 = Clock::now();
      world.Step(kFrame);
      const auto t2 = Clock::now();
      for (Bot* b : bots) b->Update();
      const auto t3 = Clock::now();
      const double logic = std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count();
      const double frame = std::chrono::duration<double>(t3 - t0).count();
      logicSeconds += logic;
      frameSeconds += frame;
      state.SetIterationTime(withPhysics ? frame : logic);
    }
    for (Bot* b : bots) walking += b->GetBotState() == BotState::Walking;

    const double frames = static_cast<double>(state.iterations());
    state.counters["bot_logic_us"] = logicSeconds / frames * 1e6;
    state.counters["frame_us"] = frameSeconds / frames * 1e6;
    state.counters["walking"] = walking;
    state.counters["active_ragdolls"] =
        static_cast<double>(std::count_if(bots.begin(), bots.end(), [](Bot* b) {
          return b->GetPuppet() && b->GetPuppet()->Mode() == PuppetMode::Active;
        }));
  }
  KestrelSdk::SetServices(nullptr);
}
BENCHMARK(WalkingBots)
    ->ArgName("withPhysics")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ql
