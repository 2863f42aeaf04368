// The frame loop's cost per updated object, and the cost of instantiating a template.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"

namespace ql {
namespace {

struct Spinner : Component {
  float angle = 0;
  float speed = 90;
  Ref<SceneObject> target;
  // At 90 per second, a step of 1/60 s adds 1.5. The work is this small so that the loop's own
  // overhead weighs in the measurement.
  void Update() override { angle += speed * GetWorld().Time().DeltaTime(); }
  static void DeclareFields(FieldList<Spinner>& f) {
    f.Add("angle", &Spinner::angle).Add("speed", &Spinner::speed).Add("target", &Spinner::target);
  }
};

void FrameLoop(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  World world;
  for (int i = 0; i < objects; ++i) world.CreateObject("o").AddComponent<Spinner>();
  world.Step(1.0f / 60);  // Starts
  for (auto _ : state) world.Step(1.0f / 60);
  // Seconds per object and frame (printed with an SI prefix: "4n" is 4 ns).
  state.counters["per_object_frame"] = benchmark::Counter(
      static_cast<double>(objects) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(FrameLoop)->Arg(2000)->Unit(benchmark::kMicrosecond);

void InstantiateTemplate(benchmark::State& state) {
  World world;
  SceneObject& root = world.CreateTemplateObject("Bot");
  SceneObject* parent = &root;
  for (int i = 1; i < 30; ++i) {
    // Every third part hangs from the root and the others from the part before, so part3, part4
    // and part5 form one chain. The 30 objects thus make a tree at most three levels below the
    // root.
    SceneObject& child =
        world.CreateTemplateObject("part" + std::to_string(i), i % 3 == 0 ? &root : parent);
    Spinner& s = child.AddComponent<Spinner>();
    s.target = &root;
    parent = &child;
  }
  for (auto _ : state) {
    SceneObject& copy = world.Instantiate(root);
    benchmark::DoNotOptimize(&copy);
    // The copy is destroyed with the timer paused, so only Instantiate is measured and copies do
    // not pile up between iterations.
    state.PauseTiming();
    world.Destroy(copy);
    world.Step(0.0f);
    state.ResumeTiming();
  }
}
BENCHMARK(InstantiateTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ql
