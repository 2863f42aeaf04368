// The frame loop. On the desktop it is a loop that paces itself; in the browser the page
// calls each frame (requestAnimationFrame) and nothing may block, so a program hands its
// frame over and finishes in `done` rather than after the call.
#pragma once

#include <chrono>
#include <functional>

namespace ql::platform {

// Calls `frame` until it returns false, then `done`. On the desktop this returns after
// `done`; in the browser it returns at once, and the caller's stack stays alive while the
// page runs the frames (so `frame` may capture locals by reference).
void RunFrameLoop(std::function<bool()> frame, std::function<void()> done);

// Waits until a frame begun at `frameStart` has lasted 1/fps seconds (fps > 0). The browser
// paces frames itself: there this returns at once.
void PaceFrame(std::chrono::steady_clock::time_point frameStart, int fps);

}  // namespace ql::platform
