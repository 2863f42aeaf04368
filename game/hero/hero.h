// Hero: the archer who runs by himself along the level's path. Each frame he copies the game
// controller's nearest and look-at targets, decides whether to run, brake, hold or run on,
// and turns toward what he should face. Reaching the end of the path wins the level.
#pragma once

#include <vector>

#include "engine/core/callback_list.h"
#include "engine/core/world.h"
#include "game/flow/i_target.h"
#include "game/hero/hero_state.h"
#include "game/runtime/event_manager.h"

namespace ql {

class SplinePath;
class LevelProgressBar;

class Hero : public Component {
 public:
  // Authored tuning
  Ref<LevelProgressBar> progressBar;
  std::uint32_t m_BotDetectorLayer = 0xFFFFFFFFu & ~(1u << 2);
  float m_RotationAcceleration = 0.4f;
  float m_RotationMinSpeed = 2;
  float m_RotationMaxSpeed = 10;
  float m_RunAcceleration = 0.0004f;
  float m_RunDeceleration = 0.0008f;
  float m_RunMinSpeed = 0.012f;  // above zero, or a braking hero would stall short of his target
  float m_RunMaxSpeed = 0.035f;

  CallbackList<HeroState, HeroState> OnHeroStateChanged;

  HeroState GetHeroState() const { return heroState; }
  // Stores the state and, only when it differs, notifies (old, new).
  void SetHeroState(HeroState state);
  ITarget* NearestTarget() const { return nearestTarget.Get(); }
  ITarget* CurrentTarget() const { return lookAtTarget.Get(); }
  void SetCurrentTarget(ITarget* target);

  float RunSpeed() const { return m_RunSpeed; }
  float SplineTrackingPercent() const { return splineTrackingPercent; }
  bool IsGameStarted() const { return isGameStarted; }
  bool IsHostageKilled() const { return isHostageKilled; }
  float LengthOfTrack() const { return lengthOfTrack; }

  HeroState UpdateHeroStateTarget();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  static void DeclareFields(FieldList<Hero>& f);
  // Each minimum speed at most its maximum.
  std::vector<std::string> Validate() const;

 private:
  void OnGameStarted(const EventPayload&);
  void OnGameOver(const EventPayload& data);
  void OnLastBotKilled(const EventPayload&);
  void OnHostageKilled(const EventPayload&);
  void OnExplosiveInstantiated(const EventPayload& data);
  void OnExplosiveGone(const EventPayload& data);
  void HeroStateChanged(HeroState previous, HeroState current);
  void Cron_NearestExplosive();
  bool IsVisible(const ITarget& target) const;
  void HandleRunState();
  void HandleDeceleration();
  void HandlePauseState();
  void Advance();
  void MoveTowardSplinePos();
  void LookAtBot(const Vec3& point);

  float m_CurrentRotationSpeed = 2;
  float m_RunSpeed = 0;
  float splineTrackingPercent = 0;
  HeroState heroState = HeroState::Pause;
  Ref<ITarget> nearestTarget;
  Ref<ITarget> lookAtTarget;
  Ref<SplinePath> splineComputer;
  float lengthOfTrack = 0;
  bool isGameStarted = false;
  std::vector<Ref<Component>> explosives;
  Vec3 nearestExplosivePosition{0};
  bool isHostageKilled = false;
  TimedCallId explosiveScan = 0;
};

}  // namespace ql
