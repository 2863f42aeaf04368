// The cost of drawing one frame of the real game: a built level (1, 12 or 60) with its bots,
// hostages, water, fog, sky and shadows, seen from the hero's camera at 540x960 with the
// interface drawn on top, as the windowed game shows it before the first tap. Each iteration
// is one whole frame: the world's step (whose render phase draws the 3D picture), the copy
// to the window's framebuffer, the interface, and glFinish so that the rasteriser's work is
// counted, not only queued.
//
// On a machine without a GPU this is Mesa's software rasteriser, whose thread count comes
// from LP_NUM_THREADS when the GL context is made: run one process per count, as
// bench/render/game_scene_frames does for 2 and 4 threads. Targets: 16.7 ms (60 frames a
// second) on 4 threads and 33 ms (30) on 2, for every level, anti-aliasing on or off.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/register_types.h"
#include "bench/game_world.h"
#include "engine/render/gl_context.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/render_scene.h"
#include "engine/ui/ui_overlay_renderer.h"
#include "engine/ui/ui_system.h"

namespace ql {
namespace {
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr float kFrame = 1.0f / 60;

// CPU seconds of every thread of the process (the rasteriser's included): steadier than the
// wall clock on a shared machine, where other work takes turns with the rasteriser.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU seconds of the calling thread alone: the game's own work plus what the rasteriser does
// on the submitting thread (vertex shading, binning), which the rasteriser threads wait for.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One context for the whole process: the rasteriser's threads are fixed when it is made.
GlContext* SharedContext(std::string& error) {
  static std::unique_ptr<GlContext> context = [&error] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GlContextOptions co;
    co.width = kWidth;
    co.height = kHeight;
    co.offscreenDriver = true;
    co.vsync = false;
    co.resizable = false;
    co.highDpi = false;
    return GlContext::Create(co, &error);
  }();
  return context.get();
}

void GameSceneFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const int msaa = static_cast<int>(state.range(1));
  std::string error;
  GlContext* context = SharedContext(error);
  if (!context) {
    state.SkipWithError(("no offscreen OpenGL context: " + error).c_str());
    return;
  }
  RegisterAllTypes();
  {
    BenchGameWorld game(kFrame, level);
    World& world = game.world;
    UiSystem* ui = world.Service<UiSystem>();
    GlRendererOptions ro;
    ro.msaaSamples = msaa;
    ro.textureRoot = QL_SOURCE_DATA_DIR;
    ro.drawToWindow = true;  // as the windowed game draws
    GlRenderer renderer(ro);
    renderer.SetTargetSize(kWidth, kHeight);
    RenderScene& scene = RenderScene::Of(world);
    scene.SetBackend(&renderer);
    UiOverlayRenderer overlay;
    auto frame = [&] {
      world.Step(kFrame);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, kWidth, kHeight);
      renderer.Present(kWidth, kHeight);
      if (ui) overlay.Render(*ui);
      glFinish();
    };
    for (int i = 0; i < 20; ++i) frame();  // warm up: shaders, buffers, the font atlas
    // Fragments rasterised (before depth tests, so hidden ones count too) and triangles drawn
    // in one frame, where the driver counts them: the work itself, which the wall clock of a
    // shared machine blurs.
    double fragments = -1, primitives = -1;
    if (epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query")) {
      GLuint queries[2];
      glGenQueries(2, queries);
      glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, queries[0]);
      glBeginQuery(GL_CLIPPING_INPUT_PRIMITIVES_ARB, queries[1]);
      frame();
      glEndQuery(GL_CLIPPING_INPUT_PRIMITIVES_ARB);
      glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
      GLuint64 counts[2] = {0, 0};
      glGetQueryObjectui64v(queries[0], GL_QUERY_RESULT, &counts[0]);
      glGetQueryObjectui64v(queries[1], GL_QUERY_RESULT, &counts[1]);
      glDeleteQueries(2, queries);
      fragments = static_cast<double>(counts[0]);
      primitives = static_cast<double>(counts[1]);
    }
    std::vector<double> frameMs;
    frameMs.reserve(1 << 14);
    const double cpuBefore = ProcessCpuSeconds();
    const double mainBefore = ThreadCpuSeconds();
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      frame();
      if (frameMs.size() < frameMs.capacity())
        frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const double cpuSeconds = ProcessCpuSeconds() - cpuBefore;
    const double mainSeconds = ThreadCpuSeconds() - mainBefore;
    std::sort(frameMs.begin(), frameMs.end());
    if (!frameMs.empty()) {
      state.counters["p95_ms"] = frameMs[frameMs.size() * 95 / 100];
      state.counters["worst_ms"] = frameMs.back();
    }
    // All threads' CPU per frame: divided by the thread count, the frame time of an idle machine.
    const auto frames =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["cpu_ms_all_threads"] = cpuSeconds * 1000 / frames;
    state.counters["main_thread_ms"] = mainSeconds * 1000 / frames;
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = renderer.Stats().meshDraws;
    state.counters["draw_calls"] = renderer.Stats().meshCalls;
    if (fragments >= 0) {
      // Per pixel of the window, every pass included (shadow map, sky, copies, interface).
      state.counters["fragments_per_pixel"] = fragments / (kWidth * kHeight);
      state.counters["triangles"] = primitives;
    }
    state.counters["shadow_draws"] = renderer.Stats().shadowDraws;
    state.counters["shadow_calls"] = renderer.Stats().shadowCalls;
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(std::string("LP_NUM_THREADS=") + (threads ? threads : "unset") + ", " +
                   context->Description());
    scene.SetBackend(nullptr);
  }
  KestrelSdk::SetServices(nullptr);
}
BENCHMARK(GameSceneFrame)
    ->ArgNames({"level", "msaa"})
    ->ArgsProduct({{1, 12, 60}, {0, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
}  // namespace ql
