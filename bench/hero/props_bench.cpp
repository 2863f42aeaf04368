// Breaking props in level 1 as the game builds it, on a deck beside the hero. Each break
// iteration places a fresh prop from its shipped template (untimed), then times the break
// itself and the frame after it (where the broken copy joins physics): "break_us".
// BM_FrameWithPiecesFlying times a frame of 1/60 s while 30 broken pieces fly.
// BM_FiveBreaksInOneFrame times a frame in which five props break, against the quiet frame of
// the same world measured just before: "vs_quiet" is the figure to hold under 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/register_types.h"
#include "bench/game_world.h"
#include "engine/physics/rigid_body.h"
#include "game/hero/crate.h"
#include "game/hero/destructible.h"
#include "game/hero/explosive.h"
#include "game/hero/hero.h"

namespace ql {
namespace {
using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60;

struct PropBench {
  struct Registered {
    Registered() { RegisterAllTypes(); }
  } registered;  // before the world reads its data
  BenchGameWorld game{kFrame};
  Vec3 spot{0};

  PropBench() {
    const Hero* hero = game.world.FindFirst<Hero>();
    spot = (hero ? hero->GetTransform().Position() : Vec3(0)) + Vec3(0, 40, 60);
    game.AddDeckUnder(spot);
  }
  SceneObject& Place(const std::string& file, const Vec3& at) {
    const SceneObject* original = game.library.Template(file);
    SceneObject& prop = game.world.Instantiate(*original, at, Quat(1, 0, 0, 0));
    prop.GetTransform().SetLocalScale(file.find("glass") != std::string::npos ? Vec3(0.6f, 18, 14) : Vec3(7));
    return prop;
  }
  // Breaks it the way an arrow does; true when it broke.
  static bool Break(SceneObject& prop) {
    if (Crate* crate = prop.Get<Crate>()) return crate->HandleDestroy();
    if (Destructible* glass = prop.Get<Destructible>()) return glass->HandleDestroy();
    if (Explosive* barrel = prop.Get<Explosive>()) return barrel->HandleExplosion();
    return false;
  }
  double FrameSeconds() {
    const auto t0 = Clock::now();
    game.world.Step(kFrame);
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }
};

void BM_BreakOne(benchmark::State& state, const char* file) {
  PropBench bench;
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SceneObject& prop = bench.Place(file, bench.spot + Vec3(0, 4, 0));
    bench.game.world.Step(kFrame);  // its first frame
    state.ResumeTiming();
    const auto t0 = Clock::now();
    if (!PropBench::Break(prop)) state.SkipWithError("the prop did not break");
    bench.game.world.Step(kFrame);
    total += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  state.counters["break_us"] = benchmark::Counter(total * 1e6 / static_cast<double>(state.iterations()));
}
BENCHMARK_CAPTURE(BM_BreakOne, Crate, "templates/props/crate.json")->Unit(benchmark::kMicrosecond)->Iterations(60);
BENCHMARK_CAPTURE(BM_BreakOne, Pane, "templates/props/glass_pane.json")->Unit(benchmark::kMicrosecond)->Iterations(60);
BENCHMARK_CAPTURE(BM_BreakOne, BarrelWithBlast, "templates/props/explosive_barrel.json")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(60);

void BM_FrameWithPiecesFlying(benchmark::State& state) {
  PropBench bench;
  std::vector<SceneObject*> crates;
  for (int i = 0; i < 4; ++i) crates.push_back(&bench.Place("templates/props/crate.json", bench.spot + Vec3(i * 12.0f, 4, 0)));
  bench.game.world.Step(kFrame);
  for (SceneObject* crate : crates) PropBench::Break(*crate);  // 4 x 8 planks
  bench.game.world.Step(kFrame);
  for (auto _ : state) bench.game.world.Step(kFrame);
}
BENCHMARK(BM_FrameWithPiecesFlying)->Unit(benchmark::kMicrosecond)->Iterations(90);

void BM_FiveBreaksInOneFrame(benchmark::State& state) {
  double quiet = 0, busy = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PropBench bench;
    const char* files[] = {"templates/props/crate.json", "templates/props/crate.json",
                           "templates/props/glass_pane.json", "templates/props/crate.json",
                           "templates/props/explosive_barrel.json"};
    std::vector<SceneObject*> props;
    for (int i = 0; i < 5; ++i) props.push_back(&bench.Place(files[i], bench.spot + Vec3(i * 14.0f - 28, 4, 0)));
    for (int i = 0; i < 30; ++i) bench.game.world.Step(kFrame);
    double q = 0;
    for (int i = 0; i < 10; ++i) q += bench.FrameSeconds();
    quiet += q / 10;
    state.ResumeTiming();
    const auto t0 = Clock::now();
    for (SceneObject* prop : props) PropBench::Break(*prop);
    bench.game.world.Step(kFrame);
    busy += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  state.counters["quiet_us"] = benchmark::Counter(quiet * 1e6 / static_cast<double>(state.iterations()));
  state.counters["busy_us"] = benchmark::Counter(busy * 1e6 / static_cast<double>(state.iterations()));
  state.counters["vs_quiet"] = benchmark::Counter(busy / quiet);
}
BENCHMARK(BM_FiveBreaksInOneFrame)->Unit(benchmark::kMicrosecond)->Iterations(8);

}  // namespace
}  // namespace ql
