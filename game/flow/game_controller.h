// GameController: the one long-lived object of the game. Created with the start-up scene,
// it survives every load; on each load of the game scene it builds the level, places the
// water, collects the targets and tracks, ten times a second of game time, which target is
// nearest to the hero and which one he should look at. It keeps the level number and the
// sound and haptics switches in the preferences, answers cohort questions and reports level
// starts and ends to analytics. After each frame's Update it suspends the parts of the level
// (section scenery, bots, hostages) that neither the hero, the camera nor an arrow in flight
// can reach (LevelSuspension).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/services/haptics.h"
#include "engine/spline/spline_path.h"
#include "game/enemies/bot_types.h"
#include "game/flow/check_point.h"
#include "game/flow/finish_line.h"
#include "game/flow/i_target.h"
#include "game/flow/level_assets.h"
#include "game/flow/level_generator.h"
#include "game/flow/level_suspension.h"
#include "game/flow/water.h"
#include "game/hero/hero.h"
#include "game/runtime/constants.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/singleton.h"

namespace ql {

class PreferencesStore;

class GameController : public SingletonInstance<GameController> {
 public:
  // Authored
  int overideLevelIndex = -1;
  int loopLevelsFrom = 2;
  std::shared_ptr<BotRepo> botsRepo;
  std::vector<Ref<SceneObject>> zoningBots;
  Ref<SceneObject> defaultHostage;
  std::shared_ptr<LevelObjectV2> simplerOnboardingLevel1;
  std::shared_ptr<LevelObjectV2> simplerOnboardingLevel2;
  std::shared_ptr<LevelObjectV2> overrideLevelV2;
  std::shared_ptr<LevelObjectV2List> levelObjectsV2;
  Ref<SceneObject> m_WaterTemplate;
  MeshShape splineDebugMesh = MeshShape::Box;
  std::shared_ptr<Material> splineDebugMaterial;

  // Run time
  bool IS_HOSTAGES_COHORT_ON = false;
  bool IS_SIMPLER_ONBOARDING_COHORT_ON = false;
  int currentZoningBotIndex = 0;
  std::vector<Ref<SceneObject>> activeBots;
  std::vector<Ref<ITarget>> activeTargets;
  std::vector<Vec3> splinePoints;
  std::map<BotType, BotInfo> botTypeToBotInfo;
  std::shared_ptr<LevelObjectV2> currentLevelObjectV2;
  // What the last build laid out, for the level inspector and tools.
  std::vector<SectionConfigV2> builtSections;
  std::vector<Ref<SceneObject>> sectionObjects;
  LevelInfo levelInfo;
  Ref<LevelGenerator> m_Generator;
  CallbackList<bool> OnGameCompleted;

  // Readable values
  Water* GetWater() const;
  int CurrentLevelNumber() const { return currentLevelNumber; }
  void SetCurrentLevelNumber(int value);
  bool CanPlaySound() const { return canPlaySound; }
  void SetCanPlaySound(bool value);
  bool CanPlayHaptik() const { return canPlayHaptik; }
  void SetCanPlayHaptik(bool value);
  // Reads the sound and haptics switches from the store again (after it was wiped).
  void ReadSwitches();
  ITarget* NearestTarget() const { return m_NearestTarget.Get(); }
  void SetNearestTarget(ITarget* target) { m_NearestTarget = target; }
  ITarget* LookAtTarget() const { return m_LookAtTarget.Get(); }
  // Calls OnTargeted on a new look-at target that is not the nearest one, then stores it.
  void SetLookAtTarget(ITarget* value);
  SplinePath* PathSpline() const { return pathSpline.Get(); }
  MeshShape DebugSplineMesh() const { return splineDebugMesh; }
  const std::shared_ptr<Material>& DebugSplineMeshMaterial() const { return splineDebugMaterial; }
  Hero* Player() const { return player.Get(); }
  // What of the level is awake; observers other than the hero and camera (arrows) report
  // here each step.
  LevelSuspension& Suspension() { return suspension_; }
  const LevelSuspension& Suspension() const { return suspension_; }
  // What stays awake around the hero, seen or not. Longer than any shipped level (the
  // longest path is under 4,800 units), so those play exactly as if nothing were ever
  // suspended; on a longer one, whatever he comes to has been going on for more than a
  // minute of his running, as if it had never stopped.
  static constexpr float kHeroReach = 5000;

  void GameComplete(bool success);
  // Plays a haptic feedback when haptics are switched on and the device supports them.
  void PlayHaptic(HapticKind type);
  void GameSkipped();
  bool IsCoHortActive(GameConstants::CoHorts coHort);
  void ClearCoHortDict() { cohortState.clear(); }

  // Bus and callback listeners
  void OnBotDead(const EventPayload& data);
  void OnHostageFreed(const EventPayload& data);
  void OnExitCheckPoint(CheckPoint* _CheckPointLeft);
  void OnHeroStateChanged(HeroState _Previous, HeroState _Current);

  void BuildLevel();
  // Chooses the level asset, lays its sections end to end with their scenery, bots and
  // hostages, and builds the path spline from their path points.
  LevelInfo ConstructLevelV2(bool _SectionGenerationActive);
  SceneObject& BuildSectionVariant(const SectionVariant& sectionVariant);
  void ConstructBotsAndHostagesV2(SceneObject& section, const SectionVariant& sectionVariant);
  SceneObject* GetZoningBot();

  // One tick of the target task (the tracker the current hero state selects).
  void TrackTargets() { (this->*m_CronAction)(); }

  void Start() override;
  void LateUpdate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void DeclareFields(FieldList<GameController>& f);
  // A level override that names a level; levels that loop from one that exists.
  std::vector<std::string> Validate() const;

 protected:
  void OnSingletonAwake() override;

 private:
  void OnSceneLoaded(int buildIndex);
  Routine TargetTask(float firstDelay, float period);
  void SplineDistanceTracker();
  void StraightDistanceTracker();
  // One choice of the nearest and look-at targets by the given distance (paused: the hero
  // stands, and a far look-at target gives way to the nearest one). distanceTo is told what
  // the target must come under to change anything; above that it may answer any value that
  // is no smaller than that.
  void ChooseTargets(const std::function<double(const ITarget&, double mustBeat)>& distanceTo,
                     bool paused);
  void RaiseLastBotKilledIfNoneLeft();
  PreferencesStore* Prefs() const;
  void RemoveTarget(const ITarget* target);
  // A point's path fraction, searched near its last one (negative: not projected yet).
  static double ProjectNear(const SplinePath& spline, const Vec3& point, double last);
  // A target's last projection: where it stood, its fraction and the path point there.
  struct TargetTrack {
    Vec3 position{0};
    double fraction = -1;
    Vec3 onPath{0};
  };
  // The target's path distance from the hero in fractions, or a bound no smaller than
  // mustBeat when it provably cannot come under it; see SplineDistanceTracker.
  double PathDistance(const ITarget& target, double mustBeat);
  // The level after this one; the last level number repeats rather than overflow.
  int NextLevelNumber() const;

  bool canPlaySound = true;
  bool canPlayHaptik = true;
  int currentLevelNumber = 1;
  Ref<ITarget> m_NearestTarget;
  Ref<ITarget> m_LookAtTarget;
  Ref<Hero> player;
  Ref<SplinePath> pathSpline;
  Ref<FinishLine> finishLine;
  Ref<Water> water;
  void (GameController::*m_CronAction)() = &GameController::SplineDistanceTracker;
  std::map<std::string, bool> cohortState;
  // Last path fractions of the hero and of each target, where the next projections start.
  double heroFraction_ = -1;
  std::unordered_map<const ITarget*, TargetTrack> targetTracks_;
  // This tick's hero, for PathDistance: where he stands, how far that is from his path point
  // and the path point the previous target was last projected to.
  Vec3 heroPosition_{0};
  double heroOffPath_ = 0;
  std::optional<Vec3> previousOnPath_;
  std::vector<Ref<ITarget>> targetsThisTick_;  // the list a tick walks, reused
  LevelSuspension suspension_;
};

}  // namespace ql
