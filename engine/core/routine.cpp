/*
 * Runs coroutines that wait for frames, fixed steps, times or conditions, and destroys their
 * frames when they end or are stopped. Each started routine has one RoutineState with a stack of
 * nested frames: awaiting a child pushes it, finishing pops it, and the scheduler resumes the top
 * one. A wait records its condition in the state, and ResumeFrame or ResumeFixedStep later tests
 * it. Finished states stay in the list until no walk or resume is active, and only then does
 * Compact erase them.
 */
#include "engine/core/routine.h"

#include <exception>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/routine_scheduler.h"

namespace ql {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrown only to reach the exception's type and message.
    throw;
  } catch (const std::exception& e) {
    Log::Error("Routine stopped by an exception: {}", e.what());
  } catch (...) {
    Log::Error("Routine stopped by an exception");
  }
  // Keeps FinalAwaiter from resuming the caller as if the child had succeeded; the whole routine
  // ends.
  if (state) state->stopRequested = true;
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) {
  RoutineState* state = parent.promise().state;
  // The frame now belongs to the state's stack, which destroys it on completion or stop.
  Handle child = Release();
  child.promise().state = state;
  state->frames.push_back(child);
  // Returning the handle starts the child directly, without nesting another resume call.
  return child;
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
  // Read before the frame is destroyed, because the promise lives inside it.
  RoutineState* state = finished.promise().state;
  // The finished frame is the innermost one; drop it and continue its caller.
  state->frames.pop_back();
  finished.destroy();
  if (state->frames.empty()) {
    state->finished = true;
    return std::noop_coroutine();
  }
  // Returns control to Run, which destroys the frames that are left.
  if (state->stopRequested) return std::noop_coroutine();
  return state->frames.back();
}

void detail::WaitAwaiter::await_suspend(Routine::Handle handle) {
  RoutineState* state = handle.promise().state;
  state->scheduler->Suspend(*state, kind, seconds, std::move(until));
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& state : states_) DestroyFrames(*state);
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  if (!routine.Valid()) return {};
  auto state = std::make_unique<RoutineState>();
  state->id = ++nextId_;
  state->scheduler = this;
  state->owner = owner;
  Routine::Handle root = routine.Release();
  root.promise().state = state.get();
  state->frames.push_back(root);
  RoutineState& ref = *state;
  // Copied before Run, which may erase the state if the routine ends without waiting.
  const RoutineHandle handle{ref.id};
  states_.push_back(std::move(state));
  if (owner) ++owner->routineCount_;
  Run(ref);  // may finish and be compacted away
  return handle;
}

void RoutineScheduler::Suspend(RoutineState& state, WaitKind kind, float seconds,
                               std::function<bool()> until) {
  state.wait = kind;
  state.until = std::move(until);
  switch (kind) {
    case WaitKind::ScaledTime:
      state.wakeTime = clock_.Time() + seconds;
      break;
    case WaitKind::RealTime:
      state.wakeTime = clock_.UnscaledTime() + seconds;
      break;
    default:
      state.wakeTime = 0;
      break;
  }
  // At frame tick 7 a wait gets ready tick 8, so a routine cannot resume twice in one tick. Fixed
  // steps count separately.
  state.readyTick = (kind == WaitKind::FixedStep ? fixedTick_ : frameTick_) + 1;
}

void RoutineScheduler::Run(RoutineState& state) {
  if (state.finished || state.frames.empty()) return;
  // While this is set, Stop and StopAll only mark the routine, since destroying a frame that is
  // executing is undefined.
  state.running = true;
  ++walkDepth_;
  state.frames.back().resume();
  --walkDepth_;
  state.running = false;
  // Even a routine that finished by itself passes through DestroyFrames, which lowers its owner's
  // count.
  if (state.finished || state.stopRequested) {
    DestroyFrames(state);
    needsCompact_ = true;
  }
  if (walkDepth_ == 0 && needsCompact_) Compact();
}

void RoutineScheduler::DestroyFrames(RoutineState& state) {
  // Innermost first, so a caller never outlives the frame it awaits.
  while (!state.frames.empty()) {
    state.frames.back().destroy();
    state.frames.pop_back();
  }
  if (state.owner) --state.owner->routineCount_;
  // Cleared so that the count drops only once per routine.
  state.owner = nullptr;
  state.finished = true;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  for (auto& state : states_) {
    if (state->id != handle.id || state->finished) continue;
    state->stopRequested = true;
    if (!state->running) {
      DestroyFrames(*state);
      needsCompact_ = true;
    }
  }
  if (walkDepth_ == 0 && needsCompact_) Compact();
}

void RoutineScheduler::StopAll(const Component* owner) {
  // The count saves a search for owners without routines. A null owner skips this test and stops
  // the routines that have none.
  if (owner && owner->routineCount_ == 0) return;
  for (auto& state : states_) {
    if (state->owner != owner || state->finished) continue;
    state->stopRequested = true;
    if (!state->running) {
      DestroyFrames(*state);
      needsCompact_ = true;
    }
  }
  if (walkDepth_ == 0 && needsCompact_) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  for (const auto& state : states_) {
    // An id already compacted away is not found and counts as not running.
    if (state->id == handle.id) return !state->finished && !state->stopRequested;
  }
  return false;
}

std::size_t RoutineScheduler::Count() const {
  std::size_t n = 0;
  for (const auto& state : states_) n += !state->finished && !state->stopRequested;
  return n;
}

template <class Ready>
void RoutineScheduler::ResumeWhere(Ready ready) {
  // Holds off Compact, which would shift the indexes used below.
  ++walkDepth_;
  // Routines started during the walk are appended and wait for their own next tick.
  const std::size_t count = states_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // The state is held by pointer, so this reference survives growth of the list when a routine
    // starts another.
    RoutineState& state = *states_[i];
    // The ready test comes last, so the condition of a stopped routine is not called.
    if (state.finished || state.stopRequested || state.running || !ready(state)) continue;
    Run(state);
  }
  --walkDepth_;
  if (walkDepth_ == 0 && needsCompact_) Compact();
}

void RoutineScheduler::ResumeFrame() {
  ++frameTick_;
  ResumeWhere([this](RoutineState& s) {
    if (s.readyTick > frameTick_) return false;
    switch (s.wait) {
      case WaitKind::Frame:
        return true;
      case WaitKind::ScaledTime:
        return clock_.Time() >= s.wakeTime;
      case WaitKind::RealTime:
        return clock_.UnscaledTime() >= s.wakeTime;
      case WaitKind::Until:
        // An empty condition counts as met.
        return !s.until || s.until();
      case WaitKind::FixedStep:
        return false;
    }
    return false;
  });
}

void RoutineScheduler::ResumeFixedStep() {
  ++fixedTick_;
  ResumeWhere([this](RoutineState& s) {
    return s.wait == WaitKind::FixedStep && s.readyTick <= fixedTick_;
  });
}

void RoutineScheduler::Compact() {
  needsCompact_ = false;
  std::erase_if(states_, [](const std::unique_ptr<RoutineState>& s) { return s->finished; });
}

}  // namespace ql
