// TimeManager: the scene's slow motion. A request lowers the global time scale for a short
// configured stretch of game time, shortens the physics step with it so that physics stays
// smooth, and then restores both and runs the request's callback. A request while slowed
// restarts the wait with its own duration and callback (the earlier callback is dropped):
// slowed stretches are extended, never stacked.
//
// Costs: one timed call per request; no allocation when the callback fits a small capture.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "engine/core/world.h"
#include "game/runtime/singleton.h"

namespace ql {

enum class TimeManagerUsecase : std::int32_t { KillShot = 0 };

template <>
struct EnumNames<TimeManagerUsecase> {
  static constexpr std::pair<TimeManagerUsecase, const char*> kEntries[] = {
      {TimeManagerUsecase::KillShot, "KillShot"}};
};

class TimeManager : public KestrelPackages::Tech::SingletonMB<TimeManager> {
 public:
  struct Config {
    float SlowMotionTimeScale = 0.4f;
    // Seconds of slowed game time (0.3 s at 0.4 is 0.75 s of real time).
    float SlowMotionDuration = 0.3f;
    static void DeclareFields(FieldList<Config>& f) {
      f.Add("SlowMotionTimeScale", &Config::SlowMotionTimeScale)
          .Range(0.01, 1)
          .Add("SlowMotionDuration", &Config::SlowMotionDuration)
          .Range(0, 10);
    }
  };

  // Authored: the settings of KillShot.
  Config m_KillShot;

  void SlowTimeFor(TimeManagerUsecase usecase, std::function<void()> callback = {});
  bool IsSlowed() const { return resetRoutine != 0; }

  void Awake() override;
  void OnDisable() override;

  static void DeclareFields(FieldList<TimeManager>& f) {
    f.Add("m_KillShot", &TimeManager::m_KillShot);
  }

 private:
  // Back to normal time, then the pending request's callback.
  void ResetRoutine();

  std::map<TimeManagerUsecase, Config*> m_UsecaseToConfig;
  TimedCallId resetRoutine = 0;
  std::function<void()> pendingCallback_;
};

}  // namespace ql
