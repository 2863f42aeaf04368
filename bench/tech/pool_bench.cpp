// The pool's take-and-give-back cycle (what firing an arrow and retiring it cost the pool),
// with the heap allocations made per cycle once the pool has reached its working size.
// Every operator new of this binary is counted; the figure to hold is allocs_per_cycle = 0.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/counting_new.h"
#include "engine/core/world.h"
#include "game/tech/pool_manager.h"

namespace ql {
namespace {

using KestrelPackages::Tech::PoolManager;

// Stands in for an arrow's behaviour: a per-frame hook, so activation puts it in the
// world's update list and deactivation takes it out.
struct Flight : Component {
  float travelled = 0;
  void Update() override { travelled += GetWorld().Time().DeltaTime(); }
};

constexpr const char* kPool = "ArrowPool_Default";
// Cycles per simulated frame.
constexpr int kCyclesPerFrame = 64;

// Runs one frame outside the timing (the world compacts its update list once a frame) and
// returns the allocations it and the timer made, which are not the pool's.
std::size_t StepFrame(benchmark::State& state, World& world) {
  const std::size_t before = g_allocations.load(std::memory_order_relaxed);
  state.PauseTiming();
  world.Step(1.0f / 60);
  state.ResumeTiming();
  return g_allocations.load(std::memory_order_relaxed) - before;
}

// args: {limited (0/1), with behaviour (0/1)}
void PoolTakeAndGiveBack(benchmark::State& state) {
  const bool limited = state.range(0) != 0;
  const bool behaviour = state.range(1) != 0;
  World world;
  SceneObject& arrow = world.CreateTemplateObject("Arrow");
  if (behaviour) {
    arrow.AddComponent<Flight>();
    world.CreateTemplateObject("Trail", &arrow).AddComponent<Flight>();
  }
  PoolManager& pools = world.CreateObject("PoolManager").AddComponent<PoolManager>();
  pools.CreatePool(kPool, &arrow, 10, limited);

  // Warm-up: every instance out for a frame (so its behaviour has started, as a fired arrow's
  // has) and back, a few times, so the collections reach their working size.
  for (int round = 0; round < 3; ++round) {
    SceneObject* out[10];
    for (SceneObject*& o : out) o = pools.GetInstance(kPool);
    world.Step(1.0f / 60);
    for (SceneObject* o : out) pools.FreeInstance(kPool, o);
    world.Step(1.0f / 60);
  }
  // ...and one frame's worth of cycles, which sizes the world's update list.
  for (int i = 0; i < kCyclesPerFrame; ++i) pools.FreeInstance(kPool, pools.GetInstance(kPool));
  world.Step(1.0f / 60);

  int sinceFrame = 0;
  std::size_t stepAllocations = 0;
  const std::size_t before = g_allocations.load(std::memory_order_relaxed);
  for (auto _ : state) {
    SceneObject* instance = pools.GetInstance(kPool);
    benchmark::DoNotOptimize(instance);
    pools.FreeInstance(kPool, instance);
    if (behaviour && ++sinceFrame == kCyclesPerFrame) {
      sinceFrame = 0;
      stepAllocations += StepFrame(state, world);
    }
  }
  const std::size_t allocations =
      g_allocations.load(std::memory_order_relaxed) - before - stepAllocations;
  state.counters["allocs_per_cycle"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PoolTakeAndGiveBack)
    ->ArgNames({"limited", "behaviour"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kNanosecond);

// A limited pool with every instance busy: each take recycles the oldest (gives it back and
// hands it out again), the path a rapid volley takes.
void PoolRecycleOldest(benchmark::State& state) {
  World world;
  SceneObject& arrow = world.CreateTemplateObject("Arrow");
  arrow.AddComponent<Flight>();
  PoolManager& pools = world.CreateObject("PoolManager").AddComponent<PoolManager>();
  pools.CreatePool(kPool, &arrow, 10, true);
  for (int frame = 0; frame < 2; ++frame) {
    for (int i = 0; i < kCyclesPerFrame; ++i) pools.GetInstance(kPool);
    world.Step(1.0f / 60);
  }

  int sinceFrame = 0;
  std::size_t stepAllocations = 0;
  const std::size_t before = g_allocations.load(std::memory_order_relaxed);
  for (auto _ : state) {
    benchmark::DoNotOptimize(pools.GetInstance(kPool));
    if (++sinceFrame == kCyclesPerFrame) {
      sinceFrame = 0;
      stepAllocations += StepFrame(state, world);
    }
  }
  const std::size_t allocations =
      g_allocations.load(std::memory_order_relaxed) - before - stepAllocations;
  state.counters["allocs_per_cycle"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(PoolRecycleOldest)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace ql
