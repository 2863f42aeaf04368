// Renderer costs: frames per second of the demo scene drawn offscreen on this machine's
// renderer (Mesa's software rasteriser without a GPU), and the CPU time of preparing one
// frame's draws for 50 characters whose bones move every frame.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/demo_scene.h"
#include "engine/render/draw_list.h"
#include "engine/render/gl_context.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/render_scene.h"

namespace ql {
namespace {

void BM_DemoSceneFrameOffscreen(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  GlContextOptions co;
  co.width = 64;
  co.height = 64;
  co.vsync = false;
  std::string error;
  auto context = GlContext::Create(co, &error);
  if (!context) {
    state.SkipWithError(("no offscreen OpenGL context: " + error).c_str());
    return;
  }
  {
    World world;
    BuildDemoScene(world);
    GlRendererOptions ro;
    ro.msaaSamples = static_cast<int>(state.range(0));
    GlRenderer renderer(ro);
    renderer.SetTargetSize(540, 960);
    RenderScene::Of(world).SetBackend(&renderer);
    for (int i = 0; i < 10; ++i) world.Step(1.0f / 60);  // warm up: shaders, buffers
    glFinish();
    for (auto _ : state) {
      world.Step(1.0f / 60);
      glFinish();  // count the rasteriser's work, not just its queue
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = renderer.Stats().meshDraws;
    state.counters["draw_calls"] = renderer.Stats().meshCalls;
    state.SetLabel(context->Description());
    RenderScene::Of(world).SetBackend(nullptr);
  }
}
BENCHMARK(BM_DemoSceneFrameOffscreen)
    ->ArgName("msaa")
    ->Arg(0)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PrepareDraws50Characters(benchmark::State& state) {
  World world;
  SceneObject& camObject = world.CreateObject("Camera");
  camObject.SetTag("MainCamera");
  camObject.GetTransform().SetPosition({0, 40, -80});
  camObject.GetTransform().SetEulerAngles({15, 0, 0});
  Camera& camera = camObject.AddComponent<Camera>();
  world.CreateObject("Sun").AddComponent<DirectionalLight>();
  std::vector<Transform*> spines;
  for (int i = 0; i < 50; ++i) {
    const Vec3 at(static_cast<float>(i % 10) * 12 - 54, 0, static_cast<float>(i / 10) * 25);
    SceneObject& figure = BuildBlockFigure(world, FigureLook{}, at, 180);
    spines.push_back(figure.GetTransform().FindDeep("mixamorig:Spine"));
  }
  DrawList list;
  float t = 0;
  for (auto _ : state) {
    // Animation moves a bone of every character each frame, so world matrices are rebuilt.
    t += 1.0f / 60;
    for (Transform* spine : spines) spine->SetLocalEulerAngles({std::sin(t) * 10, 0, 0});
    list.Build(world, camera, 540.0f / 960.0f, 160);
    benchmark::DoNotOptimize(list.Opaque().data());
  }
  state.counters["draws"] = static_cast<double>(list.Opaque().size());
}
BENCHMARK(BM_PrepareDraws50Characters)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ql
