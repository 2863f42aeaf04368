// The interface's share of a frame in the game scene as the level starts (the level HUD,
// the start hint, the special-event and settings panels): one layout of every canvas, and
// one build of their draw lists (headless: the lists are built, not drawn).
#include <benchmark/benchmark.h>

#include "app/register_types.h"
#include "bench/game_world.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_system.h"

namespace ql {
namespace {

constexpr float kFrame = 1.0f / 60;

int CountUnder(const SceneObject& object) {
  int count = 1;
  for (const Transform* child : object.GetTransform().Children())
    count += CountUnder(child->Object());
  return count;
}

void InterfaceLayout(benchmark::State& state) {
  RegisterAllTypes();
  {
    BenchGameWorld game(kFrame, 12);
    for (int i = 0; i < 60; ++i) game.world.Step(kFrame);
    UiSystem& ui = *game.world.Service<UiSystem>();
    for (auto _ : state) ui.Layout();
    int canvases = 0, objects = 0;
    for (UiCanvas* canvas : game.world.FindAll<UiCanvas>()) {
      if (!canvas->IsRoot()) continue;
      ++canvases;
      objects += CountUnder(canvas->Object());
    }
    state.counters["canvases"] = canvases;
    state.counters["objects"] = objects;
  }
  KestrelSdk::SetServices(nullptr);
}
BENCHMARK(InterfaceLayout)->Unit(benchmark::kMicrosecond);

void InterfaceDrawLists(benchmark::State& state) {
  RegisterAllTypes();
  {
    BenchGameWorld game(kFrame, 12);
    for (int i = 0; i < 60; ++i) game.world.Step(kFrame);
    UiSystem& ui = *game.world.Service<UiSystem>();
    int vertices = 0;
    for (auto _ : state) vertices = ui.BuildDrawData().TotalVtxCount;
    state.counters["vertices"] = vertices;
  }
  KestrelSdk::SetServices(nullptr);
}
BENCHMARK(InterfaceDrawLists)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ql
