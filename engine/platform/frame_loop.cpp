#include "engine/platform/frame_loop.h"

#include <memory>
#include <thread>
#include <utility>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace ql::platform {

#if defined(__EMSCRIPTEN__)

namespace {
struct Loop {
  std::function<bool()> frame;
  std::function<void()> done;
};

void RunOneFrame(void* arg) {
  auto* loop = static_cast<Loop*>(arg);
  if (loop->frame()) return;
  emscripten_cancel_main_loop();
  std::unique_ptr<Loop> finished(loop);
  if (finished->done) finished->done();
}
}  // namespace

void RunFrameLoop(std::function<bool()> frame, std::function<void()> done) {
  // fps 0: the browser's own display rate. Not simulating an infinite loop keeps the call
  // returning, but then the caller's stack would unwind under the frames; simulating it
  // leaves the stack as it stands.
  emscripten_set_main_loop_arg(RunOneFrame, new Loop{std::move(frame), std::move(done)}, 0, 1);
}

void PaceFrame(std::chrono::steady_clock::time_point, int) {}

#else

void RunFrameLoop(std::function<bool()> frame, std::function<void()> done) {
  while (frame()) {
  }
  if (done) done();
}

void PaceFrame(std::chrono::steady_clock::time_point frameStart, int fps) {
  if (fps <= 0) return;
  std::this_thread::sleep_until(frameStart +
                                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(1.0 / fps)));
}

#endif

}  // namespace ql::platform
