// Delay: a self-contained timer living on a scene object of its own (made by DelayManager).
// Once begun it ticks every m_Interval seconds; at the first tick at or after the end of its
// delay it times out, calls its completion callback and destroys its object. It can be
// paused (the elapsed time is banked), resumed, skipped (completes at once), cancelled
// (only the cancelled callback runs) or ended (stopped, object kept). Predicates set with
// SkipIf and CancelIf are polled every frame, also before Begin.
//
// The remaining time is only looked at once per tick, so a delayer fires up to one interval
// late: with the default interval of 1 s a delay of 0.3 s fires after about 1 s. Callers
// that need finer timing set Frequency. Its clock is the physics-step clock, in game time
// (Scaled) or real time (Unscaled, the default).
//
// Cost: one routine frame while running, one per-frame poll while it exists.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/callback_list.h"
#include "engine/core/world.h"

namespace ql::KestrelPackages::Tech {

enum class DelayState : std::int32_t {
  Undefined = 0,
  WaitToStart = 1,
  Running = 2,
  Paused = 3,
  End = 4
};

enum class TimeScale : std::int32_t { Scaled = 0, Unscaled = 1 };

}  // namespace ql::KestrelPackages::Tech

namespace ql {
template <>
struct EnumNames<KestrelPackages::Tech::DelayState> {
  using E = KestrelPackages::Tech::DelayState;
  static constexpr std::pair<E, const char*> kEntries[] = {{E::Undefined, "Undefined"},
                                                           {E::WaitToStart, "WaitToStart"},
                                                           {E::Running, "Running"},
                                                           {E::Paused, "Paused"},
                                                           {E::End, "End"}};
};
template <>
struct EnumNames<KestrelPackages::Tech::TimeScale> {
  using E = KestrelPackages::Tech::TimeScale;
  static constexpr std::pair<E, const char*> kEntries[] = {{E::Scaled, "Scaled"},
                                                           {E::Unscaled, "Unscaled"}};
};
}  // namespace ql

namespace ql::KestrelPackages::Tech {

class Delay : public Component {
 public:
  CallbackList<float> OnDelayRunning;  // the remaining time, at every tick
  CallbackList<> OnDelayCompleted;
  CallbackList<> OnDelaySkipped;
  CallbackList<> OnDelayCancelled;

  // Setters return the delayer so that calls chain.
  Delay& Timescale(TimeScale scale);
  Delay& Frequency(float interval);
  Delay& SetDelay(float seconds);
  Delay& SkipIf(std::function<bool()> predicate);
  Delay& CancelIf(std::function<bool()> predicate);

  Delay& Begin();
  Delay& Skip();
  Delay& Pause();
  Delay& Resume();
  void Cancel();
  void End();

  DelayState State() const { return m_State; }
  // Stores the state and names the object after it (Running leaves the name to the ticks).
  void SetState(DelayState state);
  float Interval() const { return m_Interval; }
  void SetInterval(float interval) { m_Interval = interval; }
  TimeScale ScaleTime() const { return m_ScaleTime; }
  float TotalDelay() const { return m_Delay; }
  float CurrentTime() const;
  // Time since the last start or resume; it only runs while the delayer does, so values read
  // while paused, ended or not yet begun stay true.
  float ElapsedTime() const {
    return m_State == DelayState::Running ? CurrentTime() - m_StartTime : 0.0f;
  }
  float TotalElapsedTime() const { return ElapsedTime() + m_ElapsedTime; }
  float RemainingTime() const { return m_Delay - TotalElapsedTime(); }
  void SetStartTime() { m_StartTime = CurrentTime(); }

  void Update() override;

  static void DeclareFields(FieldList<Delay>& f) {
    f.Add("m_Delay", &Delay::m_Delay)
        .Add("m_Interval", &Delay::m_Interval)
        .Add("m_ScaleTime", &Delay::m_ScaleTime);
  }

 protected:
  // Called when the delay has run out (or was skipped).
  virtual void OnTimeOut();
  // Stops the ticks; the delayer has finished once its object is going.
  void StopTimer();
  bool Finished() const { return Object().IsDestroyed(); }

  std::function<bool()> m_SkipAction;
  std::function<bool()> m_CancelAction;
  float m_Delay = 0;
  float m_StartTime = 0;
  float m_ElapsedTime = 0;
  float m_Interval = 1.0f;
  RoutineHandle m_Timer;
  TimeScale m_ScaleTime = TimeScale::Unscaled;
  DelayState m_State = DelayState::WaitToStart;

 private:
  Routine Tick();
};

}  // namespace ql::KestrelPackages::Tech
