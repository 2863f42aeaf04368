// 30 arrows in flight in level 1 as the game builds it, among 40 bots on active ragdolls: the
// bow's kind of shot (from the pool, Init, launch) is fired at the bots' bodies and at the
// deck whenever fewer than 30 arrows fly, and each iteration is one frame of 1/60 s.
// "arrow_logic_us_per_step" times only the arrows' own work per physics step: their
// per-step and per-frame hooks and their contact handling (with what the arrow calls on the
// bot it hits), not Bullet or the ragdolls. "allocs_per_shot" counts every heap allocation
// made by that work and by firing, once the pools are warm; the figure to hold is 0.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "app/register_types.h"
#include "bench/counting_new.h"
#include "bench/game_world.h"
#include "engine/assets/asset_library.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/prefs/preferences_service.h"
#include "game/enemies/bot.h"
#include "game/flow/game_controller.h"
#include "game/hero/arrow.h"
#include "game/hero/hero.h"
#include "game/runtime/events.h"
#include "game/runtime/kestrel_sdk.h"
#include "game/tech/pool_manager.h"

namespace ql {
namespace {
using Clock = std::chrono::steady_clock;
using KestrelPackages::Tech::PoolManager;

constexpr int kBots = 40;
constexpr int kInFlight = 30;
constexpr int kPoolSize = 60;
constexpr float kFrame = 1.0f / 60;
constexpr float kSpeed = 500;
constexpr int kWarmFrames = 240;

// What the arrows' own work cost, summed over the run.
enum Hook { kFire, kEnter, kStay, kPerFrame, kPerStep, kHooks };
constexpr const char* kHookNames[kHooks] = {"fire", "enter", "stay", "frame", "step"};
struct Tally {
  Clock::duration time{};
  std::size_t allocations[kHooks] = {};
  bool counting = false;
};
Tally g_tally;

template <class Fn>
void Timed(Hook hook, Fn&& fn) {
  const std::size_t before = g_allocations.load(std::memory_order_relaxed);
  const auto t0 = Clock::now();
  fn();
  g_tally.time += Clock::now() - t0;
  if (g_tally.counting)
    g_tally.allocations[hook] += g_allocations.load(std::memory_order_relaxed) - before;
}

// Stands in for the arrow's own hooks (the arrow itself is switched off), so that each of
// them can be timed while the world runs as usual.
class TimedArrow : public Component {
 public:
  Arrow* arrow = nullptr;
  void FixedUpdate() override {
    Timed(kPerStep, [&] { arrow->FixedUpdate(); });
  }
  void Update() override {
    Timed(kPerFrame, [&] { arrow->Update(); });
  }
  void OnTriggerEnter(Collider& other) override {
    Timed(kEnter, [&] { arrow->OnTriggerEnter(other); });
  }
  void OnTriggerStay(Collider& other) override {
    Timed(kStay, [&] { arrow->OnTriggerStay(other); });
  }
};

void ArrowsInFlight(benchmark::State& state) {
  RegisterAllTypes();
  TypeRegistry::RegisterComponent<TimedArrow>("TimedArrow");
  {
    BenchGameWorld game(kFrame);
    World& world = game.world;
    AssetLibrary& library = game.library;
    Hero* hero = world.FindFirst<Hero>();
    PoolManager* pools = PoolManager::Instance();
    SceneObject* botTemplate = library.Template("templates/bots/bot_default_a.json");
    SceneObject* arrowTemplate = library.Template("templates/arrows/arrow_default.json");
    if (!hero || !pools || !botTemplate || !arrowTemplate) {
      state.SkipWithError("no hero, pools, bot or arrow template");
      return;
    }
    hero->SetEnabled(false);
    const Vec3 at = hero->GetTransform().Position();
    game.AddDeckUnder(at);

    // Bots in a ring, standing; they take hits but never die, so the targets stay.
    std::vector<Transform*> targets;
    for (int i = 0; i < kBots; ++i) {
      const float angle = glm::two_pi<float>() * static_cast<float>(i) / kBots;
      const float radius = 110 + static_cast<float>(i % 4) * 12;
      SceneObject& copy = world.Instantiate(
          *botTemplate, at + Vec3(std::sin(angle) * radius, 0, std::cos(angle) * radius),
          Quat(1, 0, 0, 0));
      Bot* bot = copy.Get<Bot>();
      bot->maxHitCount = 1 << 30;
      bot->maxHitInHeadCount = 1 << 30;
      for (RigidBody* part : copy.GetAllInChildren<RigidBody>()) {
        const std::string& name = part->Object().Name();
        if (name == "mixamorig:Spine1" || name == "mixamorig:Hips")
          targets.push_back(&part->GetTransform());
      }
    }
    world.Step(kFrame);
    EventManager::TriggerEvent(Events::OnGameStarted);

    const std::string& key = ArrowPoolKey(Arrow::Type::Default);
    // The bow's pool of this kind holds 10; the benchmark needs more in the air at once.
    pools->ReleasePool(key);
    pools->CreatePool(key, arrowTemplate, kPoolSize, true);
    for (const Ref<SceneObject>& free : pools->FindPool(key)->m_FreeInstances) {
      Arrow* arrow = free->Get<Arrow>();
      arrow->SetEnabled(false);
      free->AddComponent<TimedArrow>().arrow = arrow;
    }
    std::vector<Arrow*> flying;
    flying.reserve(kPoolSize);
    std::size_t shots = 0;
    std::size_t next = 0;
    const Vec3 origin = at + Vec3(0, 30, 0);
    auto fire = [&] {
      SceneObject* instance = pools->GetInstance(key);
      if (!instance) return;
      Arrow* arrow = instance->Get<Arrow>();
      // Every fifth arrow goes into the deck between the bots, the others into a body.
      const Vec3 aim = (shots % 5 == 4) ? at + Vec3(std::sin(static_cast<float>(shots)) * 60, -1,
                                                    std::cos(static_cast<float>(shots)) * 60)
                                        : targets[next++ % targets.size()]->Position();
      arrow->Init();
      arrow->GetTransform().SetPosition(origin);
      arrow->Body()->AddForce(glm::normalize(aim - origin) * kSpeed, ForceMode::VelocityChange);
      flying.push_back(arrow);
      ++shots;
    };
    auto frame = [&] {
      std::erase_if(flying, [&](Arrow* a) {
        return a->IsArrowHooked || !a->Object().ActiveSelf() ||
               glm::distance(a->GetTransform().Position(), at) > 400;
      });
      Timed(kFire, [&] {
        while (static_cast<int>(flying.size()) < kInFlight) fire();
      });
      world.Step(kFrame);
    };
    for (int i = 0; i < kWarmFrames; ++i) frame();

    g_tally = Tally{};
    g_tally.counting = true;
    const std::size_t shotsBefore = shots;
    std::uint64_t steps = 0;
    double frameSeconds = 0;
    for (auto _ : state) {
      const double fixedBefore = world.Time().FixedTime();
      const float step = world.Time().FixedDeltaTime();
      const auto t0 = Clock::now();
      frame();
      frameSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
      steps += static_cast<std::uint64_t>((world.Time().FixedTime() - fixedBefore) / step + 0.5);
    }
    const double seconds = std::chrono::duration<double>(g_tally.time).count();
    const double fired = static_cast<double>(shots - shotsBefore);
    state.counters["arrow_logic_us_per_step"] =
        seconds / static_cast<double>(std::max<std::uint64_t>(steps, 1)) * 1e6;
    state.counters["frame_us"] = frameSeconds / static_cast<double>(state.iterations()) * 1e6;
    state.counters["shots"] = fired;
    std::size_t allocations = 0;
    for (int h = 0; h < kHooks; ++h) {
      allocations += g_tally.allocations[h];
      if (g_tally.allocations[h] != 0 && fired > 0)
        state.counters[std::string("allocs_per_shot_in_") + kHookNames[h]] =
            static_cast<double>(g_tally.allocations[h]) / fired;
    }
    state.counters["allocs_per_shot"] = fired > 0 ? static_cast<double>(allocations) / fired : 0;
    state.counters["in_flight"] = static_cast<double>(flying.size());
    g_tally.counting = false;
  }
  KestrelSdk::SetServices(nullptr);
}
BENCHMARK(ArrowsInFlight)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ql
