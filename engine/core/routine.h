// Routines: C++20 coroutines that wait and resume, owned by a component.
//
//   Routine Blink(Light& light) {
//     for (;;) { light.Toggle(); co_await WaitSeconds(0.5f); }
//   }
//   StartRoutine(Blink(light));
//
// A routine runs on the main thread, up to its first wait, as soon as it is started. Scaled
// waits count game time (slow motion stretches them), real waits count unscaled time. A
// routine may co_await another Routine, which runs to its end first. A stopped routine's
// frame is destroyed at its current wait, so its locals' destructors run; the code after
// that wait never runs. Cost: one heap frame per routine and per nested routine.
#pragma once

#include "engine/platform/coroutine.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ql {

class Component;
struct RoutineState;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle finished) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineState* state = nullptr;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  ~Routine();
  bool Valid() const { return static_cast<bool>(handle_); }

  // Awaiting a routine runs it as a nested step of the awaiting one.
  bool await_ready() const noexcept { return !handle_; }
  std::coroutine_handle<> await_suspend(Handle parent);
  void await_resume() const noexcept {}

  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

enum class WaitKind { Frame, ScaledTime, RealTime, FixedStep, Until };

namespace detail {
struct WaitAwaiter {
  WaitKind kind;
  float seconds = 0;
  std::function<bool()> until;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle);
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits seconds of game time (scaled by the time scale). A wait of 0 resumes next frame.
inline detail::WaitAwaiter WaitSeconds(float seconds) {
  return {WaitKind::ScaledTime, seconds, {}};
}
// Waits seconds of real time, whatever the time scale.
inline detail::WaitAwaiter WaitRealSeconds(float seconds) {
  return {WaitKind::RealTime, seconds, {}};
}
// Resumes in the next frame, after its Update.
inline detail::WaitAwaiter WaitNextFrame() {
  return {WaitKind::Frame, 0, {}};
}
// Resumes after the next physics step.
inline detail::WaitAwaiter WaitNextFixedStep() {
  return {WaitKind::FixedStep, 0, {}};
}
// Resumes in the first frame (from the next on) in which the condition holds.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
  return {WaitKind::Until, 0, std::move(condition)};
}

// One running routine: its frames (outermost first) and what it waits for.
class RoutineScheduler;

struct RoutineState {
  std::uint64_t id = 0;
  RoutineScheduler* scheduler = nullptr;
  Component* owner = nullptr;
  std::vector<Routine::Handle> frames;
  WaitKind wait = WaitKind::Frame;
  double wakeTime = 0;
  std::uint64_t readyTick = 0;
  std::function<bool()> until;
  bool running = false;
  bool stopRequested = false;
  bool finished = false;
};

}  // namespace ql
