// The windowed driver: opens the game window (or an offscreen one), feeds SDL events to the
// hooks, steps the world once per displayed frame, presents what the main camera sees, runs
// the overlay hooks (the interface) on top and takes the requested screenshots.
//
// One frame: poll SDL events (quit and size changes are handled here, every event then goes
// to options.hooks.onEvent in order), world.Step(real delta) — whose render phase draws the
// 3D picture —, copy the picture to the window, run options.hooks.overlays, write the
// screenshots that are due (what the window shows, overlays included), swap, then wait for
// the target frame rate (World::TargetFrameRate, starting at options.targetFrameRate)
// unless vsync already paces the loop.
//
// Plugging in (from the program's set-up, no change here needed):
//   options.hooks.onEvent.push_back([&](World& w, const SDL_Event& e) {
//     return FeedSdlEvent(*w.Service<InputService>(), e); });   // true: consumed
//   options.hooks.onResize.push_back([&](World& w, const WindowInfo& i) {
//     ui.SetScreenSize(i.drawableWidth, i.drawableHeight, i.pixelsPerPoint); });
//   options.hooks.onOpen / onClose: create and free GL resources (the ImGui renderer);
//   options.hooks.overlays: draw after the 3D picture, into the bound window framebuffer.
// Hooks run on the main thread with the GL context current.
#pragma once

#include <functional>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;

namespace ql {
class World;
class FrameTimes;

struct ScreenshotRequest {
  std::string path;
  double atSeconds = 0;  // run start to capture, in seconds of the run's clock
};

struct WindowInfo {
  SDL_Window* window = nullptr;
  void* glContext = nullptr;  // an SDL_GLContext
  int drawableWidth = 0;      // pixels (screen points of the camera, input and interface)
  int drawableHeight = 0;
  int windowWidth = 0;  // SDL window points (mouse event coordinates)
  int windowHeight = 0;
  float pixelsPerPoint = 1;
};

struct WindowHooks {
  // After the window and its GL context exist.
  std::vector<std::function<void(World&, const WindowInfo&)>> onOpen;
  // Once after onOpen and whenever the drawable size changes.
  std::vector<std::function<void(World&, const WindowInfo&)>> onResize;
  // Every polled SDL event, in order; a handler returning true hides it from later ones.
  std::vector<std::function<bool(World&, const SDL_Event&)>> onEvent;
  // After the 3D picture is in the window's framebuffer (bound, viewport set).
  std::vector<std::function<void(World&, const WindowInfo&)>> overlays;
  // Before the context and window go away.
  std::vector<std::function<void(World&, const WindowInfo&)>> onClose;
};

struct WindowedOptions {
  int width = 540;  // window points
  int height = 960;
  int targetFrameRate = 60;
  // The clock that seconds and the screenshots' times count. The wall clock suits a player;
  // a scripted run (--taps) counts the world's unscaled clock, which its taps follow and
  // which lags the wall clock whenever a frame takes longer than the world's largest step
  // (a loaded machine drawing its first frames), so that it plays the same everywhere.
  enum class Clock : unsigned char { Wall, Game };
  Clock clock = Clock::Wall;
  double seconds = -1;  // stop after this much time of the clock (< 0: until closed)
  long frames = -1;     // stop after this many frames (< 0: until closed)
  // No display: render into an offscreen surface (screenshots). With no seconds or frames
  // limit, an offscreen run ends after its last screenshot (or its first frame if none).
  bool offscreen = false;
  std::vector<ScreenshotRequest> screenshots;
  bool vsync = true;
  // Anti-aliasing samples (0, 2 or 4), or kMsaaFitMachine: 4 on a GPU, none on a software
  // rasteriser, where 4 samples cost about as much as the rest of the frame.
  static constexpr int kMsaaFitMachine = -1;
  int msaaSamples = kMsaaFitMachine;
  // When set, every frame's interval (start to next start) is added to it (--fps).
  FrameTimes* frameTimes = nullptr;
  std::string title = "Quiverline";
  std::string textureRoot;  // folder of material textures
  WindowHooks hooks;
};

// The samples a run uses: the asked number, or what fits the renderer.
int ChooseMsaaSamples(int asked, bool softwareRenderer);

// Returns the process exit code: 0, or 1 with a clear message when no window can be opened
// or a screenshot cannot be written.
int RunWindowed(World& world, const WindowedOptions& options);

}  // namespace ql
