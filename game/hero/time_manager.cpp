#include "game/hero/time_manager.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "game/runtime/constants.h"

namespace ql {

void TimeManager::Awake() {
  m_UsecaseToConfig = {{TimeManagerUsecase::KillShot, &m_KillShot}};
}

void TimeManager::SlowTimeFor(TimeManagerUsecase usecase, std::function<void()> callback) {
  auto it = m_UsecaseToConfig.find(usecase);
  if (it == m_UsecaseToConfig.end()) {
    // Looked up before anything changes, so a bad request leaves a running stretch alone.
    Log::Error("TimeManager: no settings for the use case {}", static_cast<int>(usecase));
    return;
  }
  if (resetRoutine != 0) {
    CancelCall(resetRoutine);  // its callback is never invoked
    resetRoutine = 0;
  }
  const Config& config = *it->second;
  Clock& clock = GetWorld().Time();
  clock.SetTimeScale(config.SlowMotionTimeScale);
  clock.SetFixedDeltaTime(GameConstants::FixedTimeStep * clock.TimeScale() * 1.5f);
  if (Trace::Enabled()) Trace::Record("slow_motion", {{"scale", clock.TimeScale()}});
  pendingCallback_ = std::move(callback);
  resetRoutine = CallAfter(config.SlowMotionDuration, [this] { ResetRoutine(); });
}

void TimeManager::ResetRoutine() {
  resetRoutine = 0;
  Clock& clock = GetWorld().Time();
  clock.SetTimeScale(1);
  clock.SetFixedDeltaTime(GameConstants::FixedTimeStep * 1);
  if (Trace::Enabled()) Trace::Record("slow_motion", {{"scale", 1}});
  // Taken out first: the callback may itself ask for slow motion again.
  std::function<void()> callback = std::move(pendingCallback_);
  pendingCallback_ = nullptr;
  if (callback) callback();
}

void TimeManager::OnDisable() {
  // A manager leaving the scene mid-stretch must not leave the game slowed.
  if (resetRoutine == 0) return;
  CancelCall(resetRoutine);
  resetRoutine = 0;
  pendingCallback_ = nullptr;
  Clock& clock = GetWorld().Time();
  clock.SetTimeScale(1);
  clock.SetFixedDeltaTime(GameConstants::FixedTimeStep);
}

}  // namespace ql
