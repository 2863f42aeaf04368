/*
 * Runs the world in an SDL window with an OpenGL context until the window closes or a limit is
 * reached. Each frame handles events, steps the world, draws the overlays, takes the screenshots
 * that are due, swaps the buffers and then waits if needed. The caller's hooks are called at
 * opening, on resize, for events, over each drawn frame and at closing.
 */
#include "app/windowed_driver.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>

#include "app/frame_times.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/gl.h"
#include "engine/render/gl_context.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/render_scene.h"
#include "engine/render/snapshot.h"

namespace ql {
namespace {

using WallClock = std::chrono::steady_clock;

WindowInfo Describe(GlContext& context) {
  WindowInfo info;
  info.window = context.Window();
  info.glContext = context.Context();
  context.DrawableSize(info.drawableWidth, info.drawableHeight);
  context.WindowSize(info.windowWidth, info.windowHeight);
  // Sizes of 0 are raised to 1, so render targets and ratios never see an empty area.
  info.drawableWidth = std::max(info.drawableWidth, 1);
  info.drawableHeight = std::max(info.drawableHeight, 1);
  // On a high-density screen a drawable 2560 wide in a window 1280 wide gives 2.0.
  info.pixelsPerPoint = info.windowWidth > 0 ? static_cast<float>(info.drawableWidth) /
                                                   static_cast<float>(info.windowWidth)
                                             : 1.0f;
  return info;
}

// Detaches the renderer from the world when the driver leaves, however it leaves: the world
// outlives the GL context.
struct BackendGuard {
  RenderScene& scene;
  ~BackendGuard() { scene.SetBackend(nullptr); }
};

}  // namespace

// An explicit number passes through unchanged, 0 included; only kMsaaFitMachine lets the renderer
// decide.
int ChooseMsaaSamples(int asked, bool softwareRenderer) {
  if (asked != WindowedOptions::kMsaaFitMachine) return asked;
  return softwareRenderer ? 0 : 4;
}

int RunWindowed(World& world, const WindowedOptions& options) {
  if (options.width <= 0 || options.height <= 0) {
    Log::Error("The window size {}x{} is not usable", options.width, options.height);
    return 1;
  }
  GlContextOptions co;
  co.width = options.width;
  co.height = options.height;
  co.visible = !options.offscreen;
  co.offscreenDriver = options.offscreen;
  // Offscreen there is no display to wait for, so the frame pacing below takes over.
  co.vsync = options.vsync && !options.offscreen;
  co.title = options.title;
  std::string error;
  std::unique_ptr<GlContext> context = GlContext::Create(co, &error);
  if (!context) {
    Log::Error("Cannot open the game window: {}", error);
    return 1;
  }
  Log::Info("Window open: OpenGL {}", context->Description());
  const int samples = ChooseMsaaSamples(options.msaaSamples, context->IsSoftwareRenderer());
  Log::Info(
      "Anti-aliasing: {}{} (--msaa 0, 2 or 4 to choose)",
      samples > 0 ? std::to_string(samples) + " samples" : std::string("off"),
      options.msaaSamples == WindowedOptions::kMsaaFitMachine
          ? context->IsSoftwareRenderer() ? ", as fits a software rasteriser" : ", as fits a GPU"
          : "");

  int exitCode = 0;
  {
    GlRendererOptions ro;
    ro.msaaSamples = samples;
    ro.drawToWindow = true;  // the window shows the frame as drawn: no copy to make
    ro.textureRoot = options.textureRoot;
    // Lives in this inner block so that it is destroyed before the context is reset after it:
    // freeing GL objects needs a live context.
    GlRenderer renderer(ro);
    RenderScene& scene = RenderScene::Of(world);
    world.SetTargetFrameRate(options.targetFrameRate);
    scene.SetBackend(&renderer);
    // Declared after the renderer and so destroyed first; the scene lets go of the backend before
    // it disappears.
    BackendGuard guard{scene};

    WindowInfo info = Describe(*context);
    auto resized = [&] {
      renderer.SetTargetSize(info.drawableWidth, info.drawableHeight);
      scene.SetScreenSize(info.drawableWidth, info.drawableHeight);
      for (const auto& hook : options.hooks.onResize) hook(world, info);
    };
    // onOpen comes first, then one call of resized, so the resize hooks get a first size without
    // waiting for an event.
    for (const auto& hook : options.hooks.onOpen) hook(world, info);
    resized();

    std::vector<ScreenshotRequest> pending = options.screenshots;
    // Stable, so shots asked for at the same time keep the order they were given in.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const ScreenshotRequest& a, const ScreenshotRequest& b) {
                       return a.atSeconds < b.atSeconds;
                     });
    // An offscreen run has no one to close it; without a limit it ends after its last shot, or
    // after one frame if there are none.
    const bool endsWithShots = options.offscreen && options.seconds < 0 && options.frames < 0;

    const WallClock::time_point start = WallClock::now();
    const double gameStart = world.Time().UnscaledTime();
    // The game clock counts from gameStart, because the world may have run before the window
    // opened.
    auto elapsedSeconds = [&] {
      return options.clock == WindowedOptions::Clock::Game
                 ? world.Time().UnscaledTime() - gameStart
                 : std::chrono::duration<double>(WallClock::now() - start).count();
    };
    WallClock::time_point last = start;
    long frame = 0;
    bool running = true;
    // One frame: the platform calls it until it returns false (in the browser, the page
    // calls it on each animation frame).
    auto frameOnce = [&]() -> bool {
      const WallClock::time_point frameStart = WallClock::now();
      // ---- events ----
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) running = false;
        if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                              event.window.event == SDL_WINDOWEVENT_RESIZED)) {
          const WindowInfo now = Describe(*context);
          // SDL can send both events for one resize; the comparison lets only a real change
          // through to the hooks.
          if (now.drawableWidth != info.drawableWidth ||
              now.drawableHeight != info.drawableHeight || now.windowWidth != info.windowWidth ||
              now.windowHeight != info.windowHeight) {
            info = now;
            resized();
          }
        }
        for (const auto& hook : options.hooks.onEvent) {
          // A hook that returns true has used the event up, and the hooks after it don't see it.
          if (hook(world, event)) break;
        }
      }
      if (!running) return false;

      // ---- step and draw ----
      const float delta = std::chrono::duration<float>(frameStart - last).count();
      last = frameStart;
      // The first step is 0 long, so the time spent on set-up doesn't count as game time.
      world.Step(frame == 0 ? 0.0f : delta);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, info.drawableWidth, info.drawableHeight);
      renderer.Present(info.drawableWidth, info.drawableHeight);
      for (const auto& hook : options.hooks.overlays) hook(world, info);
      ++frame;

      // ---- screenshots (what the window shows, before the swap) ----
      const double elapsed = elapsedSeconds();
      while (!pending.empty() && pending.front().atSeconds <= elapsed) {
        // Pixels are read from the back buffer before the swap, because its contents are undefined
        // afterwards.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        const std::vector<std::uint8_t> pixels =
            ReadFramebufferPixels(info.drawableWidth, info.drawableHeight);
        std::string why;
        if (WritePng(pending.front().path, info.drawableWidth, info.drawableHeight, pixels, &why)) {
          Log::Info("Screenshot written: {}", pending.front().path);
        } else {
          Log::Error("{}", why);
          exitCode = 1;
        }
        // Removed even when writing failed, so the loop moves on and the failure shows only in the
        // exit code.
        pending.erase(pending.begin());
      }
      context->Swap();

      // ---- end and pacing ----
      if (options.frames >= 0 && frame >= options.frames) running = false;
      if (options.seconds >= 0 && elapsed >= options.seconds) running = false;
      if (endsWithShots && pending.empty()) running = false;
      // With vsync the swap already does the waiting; pacing on top of it could miss a refresh.
      if (running && !context->HasVsync()) platform::PaceFrame(frameStart, world.TargetFrameRate());
      // Taken after the swap and the pacing, so the time includes any waiting.
      if (options.frameTimes)
        options.frameTimes->Add(
            std::chrono::duration<double>(WallClock::now() - frameStart).count());
      return running;
    };
    // Runs after the last frame but while the context still exists, so close hooks can release
    // their GL resources.
    auto finish = [&] {
      if (!pending.empty()) {
        for (const ScreenshotRequest& shot : pending) {
          Log::Error("Screenshot \"{}\" at {} s was not taken: the run ended first", shot.path,
                     shot.atSeconds);
        }
        exitCode = 1;
      }
      for (const auto& hook : options.hooks.onClose) hook(world, info);
    };
    platform::RunFrameLoop(frameOnce, finish);
  }
  context.reset();
  return exitCode;
}

}  // namespace ql
