// The windowed driver: opens the game window, feeds SDL input to the engine, steps the world
// once per displayed frame and presents what the main camera sees.
#pragma once

#include <string>
#include <vector>

namespace ql {
class World;

struct ScreenshotRequest {
  std::string path;
  double atSeconds = 0;  // game start to capture, in real seconds
};

struct WindowedOptions {
  int width = 540;
  int height = 960;
  int targetFrameRate = 60;
  double seconds = -1;     // stop after this much real time (< 0: until closed)
  long frames = -1;        // stop after this many frames (< 0: until closed)
  bool offscreen = false;  // no display: render into an offscreen surface (screenshots)
  std::vector<ScreenshotRequest> screenshots;
};

// Returns the process exit code. Fails with a clear message when no window can be opened.
int RunWindowed(World& world, const WindowedOptions& options);

}  // namespace ql
