// The path queries the game makes: projecting the hero and every target ten times a
// second, and rebuilding a level's path once when it is laid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/world.h"
#include "engine/spline/spline_path.h"

namespace ql {
namespace {

// A level-sized path: 200 points about 25 units apart, winding left and right, up and down.
std::vector<Vec3> LevelPoints(int count) {
  std::vector<Vec3> points;
  std::mt19937 random(11);
  std::uniform_real_distribution<float> turn(-0.6f, 0.6f), climb(-2, 2), step(15, 35);
  Vec3 p(0);
  float heading = 0;
  for (int i = 0; i < count; ++i) {
    points.push_back(p);
    heading = std::clamp(heading + turn(random), -1.2f, 1.2f);
    const float s = step(random);
    p += Vec3(std::sin(heading) * s, climb(random), std::cos(heading) * s);
  }
  return points;
}

struct Fixture {
  World world;
  SplinePath* path;
  std::vector<Vec3> queries;

  explicit Fixture(bool uniform) {
    path = &world.CreateObject("Path").AddComponent<SplinePath>();
    path->SetPoints(LevelPoints(200));
    path->SetUniformSampling(uniform);
    path->Rebuild();
    // Points near the path, where heroes and targets stand: up to 15 units off it.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> along(0, 1);
    std::uniform_real_distribution<float> off(-15, 15);
    for (int i = 0; i < 1024; ++i)
      queries.push_back(path->Evaluate(along(random)) +
                        Vec3(off(random), off(random) / 3, off(random)));
  }
};

void BM_Project200Points(benchmark::State& state) {
  Fixture f(state.range(0) != 0);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.path->Project(f.queries[i++ & 1023]));
  }
  state.SetLabel(state.range(0) ? "uniform" : "by points");
}
BENCHMARK(BM_Project200Points)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_Rebuild200Points(benchmark::State& state) {
  Fixture f(true);
  for (auto _ : state) {
    f.path->Rebuild();
    benchmark::DoNotOptimize(f.path->Length());
  }
  state.counters["samples"] = f.path->SampleCount();
}
BENCHMARK(BM_Rebuild200Points)->Unit(benchmark::kMicrosecond);

// What the hero asks every frame: the position at a fraction, uniform sampling on.
void BM_Evaluate200Points(benchmark::State& state) {
  Fixture f(true);
  double fraction = 0;
  for (auto _ : state) {
    fraction = std::fmod(fraction + 0.000731, 1.0);
    benchmark::DoNotOptimize(f.path->Evaluate(fraction));
  }
}
BENCHMARK(BM_Evaluate200Points)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace ql
