// The frame clock: scaled game time and unscaled real time, the frame delta, a writable time
// scale and a writable fixed physics step. During fixed steps the delta reads as the fixed
// step, so code that runs in both phases can use one value.
#pragma once

#include <cstdint>

namespace ql {

class Clock {
 public:
  // Game time (scaled). During a fixed step: the time of that step.
  double Time() const { return inFixedStep_ ? fixedTime_ : time_; }
  float DeltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  double UnscaledTime() const { return unscaledTime_; }
  float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  double FixedTime() const { return fixedTime_; }
  // Real time of the frame in which the latest physics step ran (it holds still while no
  // step runs, as when the time scale is 0).
  double FixedUnscaledTime() const { return fixedUnscaledTime_; }
  std::uint64_t FrameCount() const { return frameCount_; }
  bool InFixedStep() const { return inFixedStep_; }

  float TimeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  float FixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(float step) { fixedDeltaTime_ = step < 1e-5f ? 1e-5f : step; }
  // The longest real delta one frame may advance; a stall cannot make time jump further.
  float MaximumDeltaTime() const { return maximumDeltaTime_; }
  void SetMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds; }
  // Fixed steps one frame may run at most; the rest of the backlog is dropped.
  int MaxFixedStepsPerFrame() const { return maxFixedStepsPerFrame_; }
  void SetMaxFixedStepsPerFrame(int steps) { maxFixedStepsPerFrame_ = steps < 1 ? 1 : steps; }

 private:
  friend class World;
  double time_ = 0;
  double unscaledTime_ = 0;
  double fixedTime_ = 0;
  double fixedUnscaledTime_ = 0;
  double fixedAccumulator_ = 0;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float timeScale_ = 1;
  float fixedDeltaTime_ = 0.02f;
  float maximumDeltaTime_ = 1.0f / 3.0f;
  int maxFixedStepsPerFrame_ = 12;
  std::uint64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace ql
