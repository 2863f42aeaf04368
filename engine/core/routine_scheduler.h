// Runs the routines of one world: starts them, resumes them when their wait ends, and stops
// them with their owner. Walking the routine list is guarded: a routine may start, stop or
// finish any routine (itself included) while the walk runs.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/routine.h"

namespace ql {

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(const Component* owner);
  bool IsRunning(RoutineHandle handle) const;
  std::size_t Count() const;

  // Resumes routines whose frame, time or condition wait has ended (once per frame).
  void ResumeFrame();
  // Resumes routines waiting for the physics step just taken.
  void ResumeFixedStep();

  // Called by the awaiters inside a routine.
  void Suspend(RoutineState& state, WaitKind kind, float seconds, std::function<bool()> until);

 private:
  void Run(RoutineState& state);
  void DestroyFrames(RoutineState& state);
  void Compact();
  template <class Ready>
  void ResumeWhere(Ready ready);

  const Clock& clock_;
  std::vector<std::unique_ptr<RoutineState>> states_;
  std::uint64_t nextId_ = 0;
  std::uint64_t frameTick_ = 0;
  std::uint64_t fixedTick_ = 0;
  int walkDepth_ = 0;
  bool needsCompact_ = false;
};

}  // namespace ql
