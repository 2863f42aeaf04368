/*
 * Runs a countdown as a routine on the delayer's own object. Begin starts Tick, which reports the
 * remaining time at each interval and calls OnTimeOut once nothing remains. Pause banks the
 * elapsed time and Resume goes back through Begin, while Skip joins the same OnTimeOut path.
 * Destroying the object marks the end, and Finished guards the exits that must not run twice.
 */
#include "game/tech/delay.h"

#include "engine/core/log.h"

namespace ql::KestrelPackages::Tech {

Delay& Delay::Timescale(TimeScale scale) {
  // The start time was read from the current clock; changing clocks mid-run would make ElapsedTime
  // subtract readings of two different clocks.
  if (m_State == DelayState::Running) {
    Log::Error("Can't modify Delay's timescale while timer is running.");
    return *this;
  }
  m_ScaleTime = scale;
  return *this;
}

Delay& Delay::Frequency(float interval) {
  m_Interval = interval;
  return *this;
}

Delay& Delay::SetDelay(float seconds) {
  m_Delay = seconds;
  return *this;
}

Delay& Delay::SkipIf(std::function<bool()> predicate) {
  m_SkipAction = std::move(predicate);
  return *this;
}

Delay& Delay::CancelIf(std::function<bool()> predicate) {
  m_CancelAction = std::move(predicate);
  return *this;
}

float Delay::CurrentTime() const {
  const Clock& clock = GetWorld().Time();
  return static_cast<float>(m_ScaleTime == TimeScale::Scaled ? clock.FixedTime()
                                                             : clock.FixedUnscaledTime());
}

void Delay::SetState(DelayState state) {
  m_State = state;
  switch (state) {
    case DelayState::Undefined:
    case DelayState::WaitToStart:
      Object().SetName("Delayer Pending");
      break;
    case DelayState::Running:
      break;
    case DelayState::Paused:
      // ElapsedTime is already 0 in this state, so the name depends on Pause having banked the
      // time first.
      Object().SetName(fmt::format("Delayer Paused At : {}", m_Delay - TotalElapsedTime()));
      break;
    case DelayState::End:
      Object().SetName("Delayer Ended");
      break;
  }
}

Delay& Delay::Begin() {
  if (m_State != DelayState::WaitToStart && m_State != DelayState::Paused) {
    Log::Error("Delayer can't start (it's either ended or already running)");
    return *this;
  }
  SetState(DelayState::Running);
  m_Timer = StartRoutine(Tick());
  return *this;
}

Routine Delay::Tick() {
  SetStartTime();
  while (RemainingTime() > 0) {
    const float remaining = RemainingTime();
    Object().SetName(fmt::format("Delayer Running : {}", remaining));
    OnDelayRunning.Invoke(remaining);
    if (m_ScaleTime == TimeScale::Scaled) {
      co_await WaitSeconds(m_Interval);
    } else {
      co_await WaitRealSeconds(m_Interval);
    }
  }
  OnTimeOut();
}

void Delay::StopTimer() {
  if (m_Timer) StopRoutine(m_Timer);
  m_Timer = {};
}

Delay& Delay::Pause() {
  // Only a running delayer has time to bank; banking twice would count it twice.
  if (m_State != DelayState::Running) {
    Log::Error("Delayer can't pause, it's not running");
    return *this;
  }
  // Bank before the state changes, because ElapsedTime returns 0 unless Running. Pausing a 5 s
  // delay after 2 s banks 2, so the next run starts with 3 remaining.
  m_ElapsedTime += ElapsedTime();
  SetState(DelayState::Paused);  // named with the time that remains
  StopTimer();
  return *this;
}

Delay& Delay::Resume() {
  if (m_State != DelayState::Paused) {
    Log::Error("Delayer can't resume, it's not paused)");
    return *this;
  }
  return Begin();
}

Delay& Delay::Skip() {
  if (Finished()) return *this;
  StopTimer();
  OnDelaySkipped.Invoke();
  OnTimeOut();
  return *this;
}

void Delay::Cancel() {
  if (Finished()) return;
  StopTimer();
  OnDelayCancelled.Invoke();
  GetWorld().Destroy(Object());
}

void Delay::End() {
  SetState(DelayState::End);
  StopTimer();
}

void Delay::OnTimeOut() {
  // A skipped callback may have cancelled the delayer already; completion must not follow a
  // cancellation.
  if (Finished()) return;
  SetState(DelayState::End);
  StopTimer();
  OnDelayCompleted.Invoke();
  GetWorld().Destroy(Object());
}

void Delay::Update() {
  // Skip is polled first, so when both predicates hold in one frame the delay completes and Cancel
  // finds it finished.
  if (m_SkipAction && m_SkipAction()) Skip();
  if (m_CancelAction && m_CancelAction()) Cancel();
}

}  // namespace ql::KestrelPackages::Tech
