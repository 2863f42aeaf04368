// The headless driver: steps the world with a fixed frame delta (so a run is reproducible),
// as fast as the CPU allows or paced at a multiple of real time, with no window, GPU or
// sound device.
#pragma once

#include <functional>

namespace ql {
class World;

struct HeadlessOptions {
  long frames = -1;     // < 0: no frame limit
  double seconds = -1;  // simulated real seconds; < 0: no time limit
  double speed = 0;     // times real time; 0 = as fast as possible
  float frameDelta = 1.0f / 60.0f;
  // After every frame with the simulated seconds so far; returning false ends the run.
  std::function<bool(double seconds)> afterFrame;
};

// Runs until a limit is reached; returns the number of frames run.
long RunHeadless(World& world, const HeadlessOptions& options);

}  // namespace ql
