// One headless frame of a built level, as `--headless` runs it: the level stands built, the
// hero waits for the first tap and the bots idle (as before the first tap of every level).
// Each iteration is one frame of 1/60 s: input, the physics steps, every component, the
// interface layout and the renderer's headless work. Target for level 12: under 30 us.
#include <benchmark/benchmark.h>

#include "app/register_types.h"
#include "bench/game_world.h"
#include "engine/physics/physics_world.h"

namespace ql {
namespace {

constexpr float kFrame = 1.0f / 60;

void HeadlessFrame(benchmark::State& state) {
  RegisterAllTypes();
  {
    BenchGameWorld game(kFrame, static_cast<int>(state.range(0)));
    World& world = game.world;
    // Past the first frames, where Starts run and the bodies settle.
    for (int i = 0; i < 120; ++i) world.Step(kFrame);
    for (auto _ : state) world.Step(kFrame);
    state.counters["objects"] = static_cast<double>(world.ObjectCount());
    state.counters["bodies"] = static_cast<double>(PhysicsWorld::Of(world).BodyCount());
  }
  KestrelSdk::SetServices(nullptr);
}
BENCHMARK(HeadlessFrame)->ArgName("level")->Arg(1)->Arg(12)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ql
