/*
 * Steps the world until a frame limit, a simulated time limit or the callback ends the run.
 */
#include "app/headless_driver.h"

#include <chrono>
#include <thread>

#include "engine/core/world.h"

namespace ql {

long RunHeadless(World& world, const HeadlessOptions& options) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  long frame = 0;
  double simulated = 0;
  for (;;) {
    if (options.frames >= 0 && frame >= options.frames) break;
    // Repeated addition rounds, so the small margin keeps a sum just short of the limit from
    // costing an extra frame.
    if (options.seconds >= 0 && simulated >= options.seconds - 1e-9) break;
    world.Step(options.frameDelta);
    ++frame;
    simulated += options.frameDelta;
    if (options.afterFrame && !options.afterFrame(simulated)) break;
    if (options.speed > 0) {
      // Due times count from the start, so oversleeping does not add up: at speed 2, simulated
      // second 1 is due after 0.5 s.
      const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(simulated / options.speed));
      std::this_thread::sleep_until(due);
    }
  }
  return frame;
}

}  // namespace ql
