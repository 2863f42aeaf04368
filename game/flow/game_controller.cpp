/*
 * Builds the playable level when the scene with build index 1 loads, then picks which target the
 * hero looks at and which is nearest for as long as that level runs. The scene-loaded callback
 * ends the old target routine, constructs sections, bots, hostages, water and the path spline, and
 * starts a new routine. Whatever can be targeted goes into one shared list, which bus events and
 * checkpoint exits shrink. The hero's state chooses between two distance measures, path fractions
 * or straight lines, and both feed the same selection code. Level number and the sound and haptic
 * switches are kept in preferences, and a missing store is tolerated.
 */
#include "game/flow/game_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/prefs/preferences_service.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "engine/spline/spline_path.h"
#include "game/enemies/bot.h"
#include "game/enemies/hostage.h"
#include "game/flow/check_point.h"
#include "game/flow/finish_line.h"
#include "game/flow/spline_builder.h"
#include "game/flow/stats_publisher.h"
#include "game/flow/ui_check_point_controller.h"
#include "game/flow/water.h"
#include "game/hero/hero.h"
#include "game/progression/palette_editor.h"
#include "game/runtime/events.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql {

void GameController::DeclareFields(FieldList<GameController>& f) {
  f.Add("overideLevelIndex", &GameController::overideLevelIndex)
      .Range(-1, GameConstants::MaxLevelNumber)
      .Add("loopLevelsFrom", &GameController::loopLevelsFrom)
      .Range(0, GameConstants::MaxLevelNumber)
      .Add("botsRepo", &GameController::botsRepo)
      .Add("zoningBots", &GameController::zoningBots)
      .Add("defaultHostage", &GameController::defaultHostage)
      .Add("simplerOnboardingLevel1", &GameController::simplerOnboardingLevel1)
      .Add("simplerOnboardingLevel2", &GameController::simplerOnboardingLevel2)
      .Add("overrideLevelV2", &GameController::overrideLevelV2)
      .Add("levelObjectsV2", &GameController::levelObjectsV2)
      .Add("m_WaterTemplate", &GameController::m_WaterTemplate)
      .Add("splineDebugMesh", &GameController::splineDebugMesh)
      .Add("splineDebugMaterial", &GameController::splineDebugMaterial);
}

std::vector<std::string> GameController::Validate() const {
  std::vector<std::string> problems;
  // The declared range starts at -1 and so lets 0 through, which is why 0 is tested here by
  // itself.
  if (overideLevelIndex == 0) problems.push_back("overideLevelIndex: 0 is no level (-1 for none)");
  const std::size_t levels = levelObjectsV2 ? levelObjectsV2->levelObjects.size() : 0;
  // With 10 levels, 9 passes and 10 is reported. An empty list skips the test, since no value
  // could be below zero levels.
  if (levels > 0 && static_cast<std::size_t>(loopLevelsFrom) >= levels)
    problems.push_back("loopLevelsFrom: " + std::to_string(loopLevelsFrom) +
                       " is not below the number of levels (" + std::to_string(levels) + ")");
  return problems;
}

// Null when the preferences service is not there; the callers in this file test for that and fall
// back to a default or change only the value in memory.
PreferencesStore* GameController::Prefs() const {
  auto* service = GetWorld().Service<PreferencesService>();
  return service ? &service->Store() : nullptr;
}

void GameController::OnSingletonAwake() {
  m_Generator = Get<LevelGenerator>();
  ReadSwitches();
  activeBots.clear();
  activeTargets.clear();
  splinePoints.clear();
  cohortState.clear();
  botTypeToBotInfo.clear();
  if (botsRepo) {
    for (const BotInfo& info : botsRepo->bots) {
      if (!botTypeToBotInfo.emplace(info.botType, info).second) {
        Log::Warning("The bot repository lists {} twice; the first entry is kept",
                     EnumName(info.botType));
      }
    }
  }
  StatsPublisher::SetCohortInGA(KestrelSdk::GetPlayerCohort());
}

// Both switches count as on until a 0 has been stored. Without a store the fields keep the values
// they already have.
void GameController::ReadSwitches() {
  if (PreferencesStore* prefs = Prefs()) {
    canPlayHaptik = prefs->GetIntInRange(HalvikConstants::KEY_CAN_PLAY_HAPTIC, 1, 0, 1) == 1;
    canPlaySound = prefs->GetIntInRange(HalvikConstants::KEY_CAN_PLAY_SOUND, 1, 0, 1) == 1;
  }
}

void GameController::Start() {
  GetWorld().SetTargetFrameRate(GetWorld().DisplayRefreshRate());
}

void GameController::LateUpdate() {
  if (suspension_.PartCount() == 0) return;
  // Without a camera nothing tells what may be seen: no observer, so nothing is suspended.
  const RenderScene* scene = GetWorld().Service<RenderScene>();
  const Camera* camera = scene ? scene->MainCamera() : nullptr;
  const Hero* hero = player.Get();
  if (camera && hero) {
    const RenderSettings& look = scene->Settings();
    // Fog can hide things before the far plane does, so the nearer of the two sets the radius: fog
    // ending at 300 with a far clip of 1000 gives 300, and 360 once the margin is added.
    const float view = look.fog ? std::min(look.fogEnd, camera->FarClip()) : camera->FarClip();
    // Room for what stands out of a part's sphere where the fog ends: a giant's head, the
    // shadow a tall prop casts.
    constexpr float kSightMargin = 60;
    suspension_.Observe(camera->GetTransform().Position(), view + kSightMargin);
    // The hero is a second observer, so what stands within kHeroReach of him counts as observed
    // even when it is out of the camera's range.
    suspension_.Observe(hero->Object().GetTransform().Position(), kHeroReach);
  }
  suspension_.Apply();
}

void GameController::OnEnable() {
  GetWorld().sceneLoaded.Add(this, &GameController::OnSceneLoaded);
}
void GameController::OnDisable() {
  GetWorld().sceneLoaded.Remove(this, &GameController::OnSceneLoaded);
}

void GameController::OnDestroy() {
  // The suspended parts are not resumed: they go with the scene, and waking them on the way
  // out would only put their bodies back in the simulation and replay what their animations
  // missed.
  // The bus listeners normally die with their scene; a controller that goes first takes them
  // with it, so that no raise reaches freed memory.
  EventManager::StopListening(Events::OnBotDead, this, &GameController::OnBotDead);
  EventManager::StopListening(Events::OnHostageFreed, this, &GameController::OnHostageFreed);
  if (Hero* hero = player.Get())
    hero->OnHeroStateChanged.Remove(this, &GameController::OnHeroStateChanged);
}

void GameController::OnSceneLoaded(int buildIndex) {
  // Only the one instance builds levels; a losing copy never answers a load.
  if (!IsTheInstance()) return;
  // A level may have been left while the hero was paused; the new one has to begin with path
  // distances, not with the tracker that pause had selected.
  m_CronAction = &GameController::SplineDistanceTracker;
  StopAllRoutines();  // ends the previous level's target task
  // Done before the index test, so that loading a scene other than the game scene also lets go of
  // the old level's parts.
  suspension_.Clear();
  if (buildIndex != 1) return;
  BuildLevel();
  // The routine started by BuildLevel waits before its first pass, so no fresh choice is lost
  // here; only targets from the previous level are dropped.
  m_NearestTarget.Reset();
  m_LookAtTarget.Reset();
  EventManager::StartListening(Events::OnBotDead, this, &GameController::OnBotDead);
  EventManager::StartListening(Events::OnHostageFreed, this, &GameController::OnHostageFreed);
  if (UICheckPointController* checkpoints = UICheckPointController::Instance()) {
    checkpoints->OnExitCheckPoint.Add(this, &GameController::OnExitCheckPoint);
  }
  StatsPublisher::LevelStart(currentLevelNumber, "Level");
}

// Gathers the level in a fixed order: the hero first, because the water takes him as its target;
// then the sections, which add bots and hostages to the target list; then the finish line and the
// checkpoints. That order matters later, since the first entry is the fallback and the earlier
// target wins a tie.
void GameController::BuildLevel() {
  suspension_.Clear();
  activeBots.clear();
  activeTargets.clear();
  splinePoints.clear();
  // Tracks are keyed by target address. Left over from an old level, one could hand its path
  // fraction to a new target that happens to be created at the same address.
  targetTracks_.clear();
  // Negative means not projected yet, so the first projection searches the whole path.
  heroFraction_ = -1;
  player.Reset();
  if (SceneObject* playerObject = GetWorld().FindWithTag("Player")) {
    if (Hero* hero = playerObject->Get<Hero>()) {
      player = hero;
      hero->OnHeroStateChanged.Add(this, &GameController::OnHeroStateChanged);
    }
  }
  const std::string cohort = KestrelSdk::GetPlayerCohort();
  const bool generation = cohort == HalvikConstants::AB::c_CheckpointRVV2 ||
                          cohort == HalvikConstants::AB::c_InfiniteLevelsV2;
  const LevelInfo info = ConstructLevelV2(generation);
  levelInfo = info;

  water.Reset();
  if (const SceneObject* waterTemplate = m_WaterTemplate.Get()) {
    // The water lies 15 units under the lowest path point: a lowest point of -5 puts it at -20.
    SceneObject& instance = GetWorld().Instantiate(
        *waterTemplate, Vec3(0, info.LowestSplinePoint - 15, 0), Quat(1, 0, 0, 0));
    water = instance.Get<Water>();
    if (Water* w = water.Get()) w->m_Target = player ? &player->Object() : nullptr;
  }
  if (FinishLine* finish = GetWorld().FindFirst<FinishLine>()) {
    finishLine = finish;
    activeTargets.emplace_back(finish);
  }
  for (CheckPoint* checkpoint : GetWorld().FindAll<CheckPoint>())
    activeTargets.emplace_back(checkpoint);
  StartRoutine(TargetTask(0.1f, 0.1f));
}

// Chooses the level asset, places its sections one behind another along z, fills them and joins
// their path points into one spline. If no asset is found it returns early with the default info,
// and neither sections nor a path are created.
LevelInfo GameController::ConstructLevelV2(bool generation) {
  IS_HOSTAGES_COHORT_ON = true;
  IS_SIMPLER_ONBOARDING_COHORT_ON = !IsCoHortActive(GameConstants::CoHorts::CounterABv1point6);
  LevelInfo info;
  LevelGenerator* generator = m_Generator.Get();
  if (generator) generator->Init();

  std::shared_ptr<LevelObjectV2> level;
  if (overrideLevelV2) {
    level = overrideLevelV2;
    currentLevelNumber = 1;
  } else {
    // -1 means no override: the saved level number is used, or 1 when there is no preferences
    // store.
    int n = overideLevelIndex;
    if (n == -1) {
      PreferencesStore* prefs = Prefs();
      n = prefs ? static_cast<int>(prefs->GetIntInRange(HalvikConstants::KEY_CURRENT_LEVEL_NULBER,
                                                        1, 1, GameConstants::MaxLevelNumber))
                : 1;
    }
    currentLevelNumber = n;
    const int count = levelObjectsV2 ? static_cast<int>(levelObjectsV2->levelObjects.size()) : 0;
    if (count > 0) {
      const int r = GameConstants::GetResolvedLevelNumber(n, count, loopLevelsFrom);
      // Level numbers count from 1 and the list from 0. With 10 assets, a resolved number of 10
      // takes index 9, and the clamp turns a 0 into the first asset instead of reading before the
      // list.
      level = levelObjectsV2->levelObjects[static_cast<std::size_t>(std::clamp(r, 1, count) - 1)];
    }
  }
  // Runs after the normal choice so that the onboarding asset replaces it. Where no onboarding
  // asset is assigned, the level already chosen stands.
  if (IS_SIMPLER_ONBOARDING_COHORT_ON) {
    if (currentLevelNumber == 2 && simplerOnboardingLevel2) level = simplerOnboardingLevel2;
    if (currentLevelNumber == 1 && simplerOnboardingLevel1) level = simplerOnboardingLevel1;
  }
  currentLevelObjectV2 = level;
  // Colours, sky and the zoning's props follow the level number just chosen.
  if (PaletteEditor* palette = PaletteEditor::Instance()) palette->LoadPalette();
  if (!level) {
    Log::Error("No level asset for level {}: the level list is empty", currentLevelNumber);
    return info;
  }

  std::vector<SectionConfigV2> sections = level->sections;
  if (generation && generator) {
    sections = generator->AdaptLevel(*level, info.LowestSplinePoint, info.Offset, 20, 6, true,
                                     currentLevelNumber);
  }
  builtSections = sections;
  sectionObjects.clear();

  Vec3 base(0);
  float runX = 0, runY = 0, prevLength = 0;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const SectionConfigV2& entry = sections[i];
    if (!entry.sectionVariant) {
      Log::Error("Section {} of level {} has no section variant", i, currentLevelNumber);
      // A skipped section leaves base and prevLength alone, so the next one closes up to the last
      // section that was built.
      continue;
    }
    const SectionVariant& variant = *entry.sectionVariant;
    SceneObject& section = BuildSectionVariant(variant);
    sectionObjects.emplace_back(&section);
    const float length = variant.bounds.z;
    // Positions are section centres, so neighbours stand half of each length apart: lengths of 100
    // and 60 put the centres at 0 and 80.
    if (i > 0) base.z += (prevLength + length) / 2;
    prevLength = length;
    // The authored offset moves this section only; it is not added to base, so later sections are
    // not shifted by it.
    Vec3 position = base + entry.offset;
    if (generation && !variant.pathPoints.empty()) {
      const Vec3 first = variant.pathPoints.front().point;
      const Vec3 last = variant.pathPoints.back().point;
      // The generator's offsets are matched by section index; a section beyond the end of that
      // list gets none.
      const Vec3 forced = i < info.Offset.size() ? info.Offset[i] : Vec3(0);
      // Replaces the authored offset so that the path joins up sideways. With runX 10, a forced x
      // of 2 and path points from x -3 to 4, the section goes to 15: its path enters at 12 and
      // leaves at 19, which becomes the next runX.
      position.x = runX + forced.x - first.x;
      // The height can only stay or rise from section to section. A forced y of 5 over a first
      // point at 2 lifts the section by 3; a forced y of 1 leaves it at runY.
      position.y = runY + std::max(forced.y - first.y, 0.0f);
      position.z = base.z;
      runX = position.x + last.x;
      runY = position.y;
    }
    section.GetTransform().SetPosition(position);
    // Props may stand a little outside the authored bounds.
    constexpr float kPropOverhang = 100;
    // Half the diagonal of the bounds is the sphere around the section: bounds of 60 by 0 by 80
    // give 50, and 150 with the overhang.
    suspension_.Add(section, position, glm::length(variant.bounds) / 2 + kPropOverhang);
    // Must come after SetPosition, because bots and hostages are spawned in world space from the
    // section's position.
    ConstructBotsAndHostagesV2(section, variant);
    for (const Section::PathPoint& p : variant.pathPoints)
      splinePoints.push_back(p.point + position);
  }

  SceneObject& pathObject = GetWorld().CreateObject("AutoGeneratedPath");
  pathSpline = &SplineBuilder::GenerateSplineImmediate(pathObject, splinePoints);
  pathObject.AddComponent<PathDebugger>();
  return info;
}

// Builds the section without placing it. Elements get local placements under the root, so the
// caller can move the whole section afterwards by moving the root. An element without a template
// is skipped silently.
SceneObject& GameController::BuildSectionVariant(const SectionVariant& variant) {
  World& world = GetWorld();
  SceneObject& root = world.CreateObject(variant.name.empty() ? "Section" : variant.name);
  auto place = [&](const Section::Element& element, SceneObject& parent) {
    const SceneObject* source = element.template_.Get();
    if (!source) return;
    SceneObject& child = world.Instantiate(*source, &parent);
    Transform& t = child.GetTransform();
    t.SetLocalPosition(element.localPosition);
    t.SetLocalEulerAngles(element.localRotation);
    t.SetLocalScale(element.localScale);
  };
  for (const Section::Element& element : variant.elements) place(element, root);
  SceneObject& props = world.CreateObject("Props", &root);
  for (const Section::Element& element : variant.propElements) place(element, props);
  return root;
}

// Spawns the section's characters with no parent, which is why they are handed to the suspension
// one by one instead of going along with the section. Bots come first, since hostages refer to
// them by index.
void GameController::ConstructBotsAndHostagesV2(SceneObject& section,
                                                const SectionVariant& variant) {
  World& world = GetWorld();
  const Vec3 S = section.GetTransform().Position();
  SceneObject* zoningBot = GetZoningBot();
  std::vector<Bot*> bots;
  int k = 0;
  for (const SectionVariant::Bot& b : variant.bots) {
    const SceneObject* source = nullptr;
    if (b.botType == BotType::Default) {
      source = zoningBot;
    } else if (auto it = botTypeToBotInfo.find(b.botType); it != botTypeToBotInfo.end()) {
      source = it->second.botTemplate.Get();
    }
    if (!source) {
      Log::Error("No template for bots of type {}", EnumName(b.botType));
      // The counter advances for a bot that could not be made too, so the number in a bot's name
      // is its place in the authored list.
      ++k;
      continue;
    }
    // The template's own height is kept on top of the authored position: a template standing at y
    // 1.5 and a bot authored at y 0 spawn 1.5 above the section's origin.
    const float h = source->GetTransform().LocalPosition().y;
    SceneObject& instance = world.Instantiate(*source, S + b.position + Vec3(0, h, 0),
                                              source->GetTransform().LocalRotation());
    instance.SetName("Bot-" + std::to_string(k));
    activeBots.emplace_back(&instance);
    suspension_.AddCharacter(instance);
    if (ITarget* target = instance.Get<ITarget>()) {
      activeTargets.emplace_back(target);
      if (auto* bot = dynamic_cast<Bot*>(target)) {
        // A zero vector stands for no destination. Otherwise the point is relative to the spawn
        // place: spawned at (5, 0, 100) with (0, 0, -10), the bot is sent to (5, 0, 90).
        if (b.moveToPoint != Vec3(0)) {
          bot->SetMoveToPosition(b.moveToPoint + instance.GetTransform().Position());
        }
        bot->SetStartWalkingDistance(b.minHeroDistanceForBotMove);
        if (IS_HOSTAGES_COHORT_ON) bots.push_back(bot);
      }
    }
    ++k;
  }
  if (!IS_HOSTAGES_COHORT_ON) return;
  const SceneObject* hostageTemplate = defaultHostage.Get();
  for (const SectionVariant::Hostage& h : variant.hostages) {
    // Tested inside the loop so that a section without hostages logs nothing, and one with several
    // logs the error once.
    if (!hostageTemplate) {
      Log::Error("The game controller has no hostage template");
      break;
    }
    const float height = hostageTemplate->GetTransform().LocalPosition().y;
    SceneObject& instance = world.Instantiate(*hostageTemplate, S + h.position + Vec3(0, height, 0),
                                              EulerToQuat(h.startingRotation));
    suspension_.AddCharacter(instance);
    Hostage* hostage = instance.Get<Hostage>();
    for (int j : h.attackingBotIndexes) {
      // An index outside the list of bots built for this section is ignored.
      if (hostage && j >= 0 && j < static_cast<int>(bots.size()))
        hostage->RegisterAttackingBot(bots[static_cast<std::size_t>(j)]);
    }
    if (ITarget* target = instance.Get<ITarget>()) activeTargets.emplace_back(target);
  }
}

// Gives the bot used for the default type and moves on to the next one once 30 levels have passed
// since the last change: last changed at 1, level 30 keeps the bot and level 31 switches. This
// runs for each section built, and storing the current level at the switch is what stops the
// following sections from switching again.
SceneObject* GameController::GetZoningBot() {
  PreferencesStore* prefs = Prefs();
  int index = prefs ? static_cast<int>(prefs->GetIntInRange(GameConstants::ZONING_BOT_INDEX, 0, 0,
                                                            GameConstants::MaxLevelNumber))
                    : 0;
  const int last =
      prefs ? static_cast<int>(prefs->GetIntInRange(GameConstants::LAST_ZONING_BOT_CHANGED_LEVEL, 1,
                                                    1, GameConstants::MaxLevelNumber))
            : 1;
  if (currentLevelNumber - last >= 30) {
    ++index;
    if (prefs) prefs->SetInt(GameConstants::LAST_ZONING_BOT_CHANGED_LEVEL, currentLevelNumber);
  }
  // Wraps to the first bot after the last: with three bots, index 3 becomes 0. It must happen
  // before the index is stored and used.
  if (index >= static_cast<int>(zoningBots.size()) || index < 0) index = 0;
  currentZoningBotIndex = index;
  if (prefs) {
    prefs->SetInt(GameConstants::ZONING_BOT_INDEX, index);
    prefs->Save();
  }
  // Null when the list is empty; the caller then logs an error for each default bot.
  return zoningBots.empty() ? nullptr : zoningBots[static_cast<std::size_t>(index)].Get();
}

// Has no end of its own; it runs until StopAllRoutines is called at the next scene load.
Routine GameController::TargetTask(float firstDelay, float period) {
  co_await WaitSeconds(firstDelay);
  for (;;) {
    TrackTargets();
    co_await WaitSeconds(period);
  }
}

// Both trackers call this on each pass and nothing here remembers that the event went out, so it
// is raised again for as long as no bot is left, and in a level that has none. Listeners have to
// bear repeats.
void GameController::RaiseLastBotKilledIfNoneLeft() {
  const bool anyLeft = std::any_of(activeBots.begin(), activeBots.end(),
                                   [](const Ref<SceneObject>& b) { return b; });
  if (!anyLeft) EventManager::TriggerEvent(Events::OnLastBotKilled);
}

// A target that is already the nearest is not told. One that is not nearest is told on each call,
// even if it is the look-at target already, so OnTargeted must tolerate being called again.
void GameController::SetLookAtTarget(ITarget* value) {
  if (value && value != m_NearestTarget.Get()) value->OnTargeted();
  m_LookAtTarget = value;
}

void GameController::SplineDistanceTracker() {
  RaiseLastBotKilledIfNoneLeft();
  const Hero* hero = player.Get();
  const SplinePath* spline = pathSpline.Get();
  if (!hero || !spline) return;
  // Everything moves a few units a tick: each projection starts from its last fraction, so a
  // projection costs the same on a level of 1,000 sections as on one of 10. Targets that
  // provably cannot be chosen are not projected at all (PathDistance).
  heroPosition_ = hero->Object().GetTransform().Position();
  // The hero's fraction and his distance from the path have to be fresh before ChooseTargets runs,
  // because PathDistance measures against both.
  heroFraction_ = ProjectNear(*spline, heroPosition_, heroFraction_);
  heroOffPath_ = glm::distance(heroPosition_, spline->Evaluate(heroFraction_));
  previousOnPath_.reset();
  ChooseTargets([this](const ITarget& t, double mustBeat) { return PathDistance(t, mustBeat); },
                false);
}

// Returns the gap between target and hero as a share of the path, or, when the target cannot win,
// a lower bound that is no smaller than mustBeat. Since the caller compares strictly, it rejects
// either kind of value in the same way, but a returned bound must not be taken for the real
// distance.
double GameController::PathDistance(const ITarget& target, double mustBeat) {
  const SplinePath& spline = *pathSpline.Get();
  TargetTrack& track = targetTracks_.try_emplace(&target).first->second;
  const Vec3 position = target.Position();
  // Copied before the member moves on to this target's own point; the bound below may still need
  // the point of the target before it.
  const std::optional<Vec3> previousOnPath = previousOnPath_;
  if (track.fraction >= 0) previousOnPath_ = track.onPath;
  // Standing where it was last projected: the same fraction (a scenery target, a bot that
  // holds still).
  if (track.fraction >= 0 && position == track.position)
    return std::abs(track.fraction - heroFraction_);
  // With fractions even along the length, the path between the target's point and the
  // hero's is at least the straight line between those points, and that is at least the
  // distance between the two minus how far each stands off its point. The projection
  // searches around the target's last point, so the point it finds is no further off than
  // that one; a first projection searches the whole path, so no further off than any point
  // we know: the previous target's (the list runs along the path).
  const double length = spline.Length();
  // While nothing has been found to beat, mustBeat is infinite and no bound could reach it, so the
  // target is projected straight away.
  if (spline.UniformSampling() && length > 0 && std::isfinite(mustBeat)) {
    double offPath = std::numeric_limits<double>::infinity();
    if (track.fraction >= 0) {
      offPath = glm::distance(position, track.onPath);
    } else if (previousOnPath) {
      offPath = glm::distance(position, *previousOnPath);
    }
    constexpr double kSlack = 1e-3;  // world units: rounding in the positions
    // On a path of length 1000, a target 300 from the hero, with the target 10 and the hero 5 off
    // the path, is at least about 0.285 away; against a best of 0.2 it is skipped. If no path
    // point is known, offPath is infinite, the bound is minus infinity and the projection goes
    // ahead.
    const double bound =
        (glm::distance(position, heroPosition_) - offPath - heroOffPath_ - kSlack) / length;
    if (bound >= mustBeat) return bound;
  }
  track.fraction = ProjectNear(spline, position, track.fraction);
  track.position = position;
  track.onPath = spline.Evaluate(track.fraction);
  previousOnPath_ = track.onPath;
  return std::abs(track.fraction - heroFraction_);
}

double GameController::ProjectNear(const SplinePath& spline, const Vec3& point, double last) {
  constexpr double kReach = 100;  // world units: far more than anything moves in a tick
  return last < 0 ? spline.Project(point, 0, 1) : spline.ProjectNear(point, last, kReach);
}

// Used while the hero is paused. Distances here are world units, not path fractions, which works
// because distances are only compared within one pass. mustBeat is ignored, as a straight distance
// costs too little to be worth skipping.
void GameController::StraightDistanceTracker() {
  RaiseLastBotKilledIfNoneLeft();
  const Hero* hero = player.Get();
  if (!hero) return;
  const Vec3 heroPosition = hero->Object().GetTransform().Position();
  ChooseTargets(
      [&](const ITarget& t, double) { return double(glm::distance(heroPosition, t.Position())); },
      true);
}

// Finds two winners in one walk: the nearest target of any kind, and the nearest that may be
// looked at. The nearest distance never exceeds the look distance, because whatever improves the
// second is also tested against the first; a bound that fails against the look distance therefore
// fails against both.
void GameController::ChooseTargets(
    const std::function<double(const ITarget&, double mustBeat)>& distanceTo, bool paused) {
  // activeTargets may lose entries while OnTargeted runs; walk a copy.
  targetsThisTick_.assign(activeTargets.begin(), activeTargets.end());
  const std::vector<Ref<ITarget>>& targets = targetsThisTick_;
  // The first entry stands in when no target wins; with an empty list both candidates are null and
  // both choices are cleared at the end.
  ITarget* fallback = targets.empty() ? nullptr : targets.front().Get();
  ITarget* lookCandidate = fallback;
  ITarget* nearCandidate = fallback;
  double bestLook = std::numeric_limits<double>::infinity();
  double bestNear = std::numeric_limits<double>::infinity();
  for (const Ref<ITarget>& ref : targets) {
    ITarget* t = ref.Get();
    if (!t) continue;
    // Only a distance under the best so far changes anything (the nearer of the two bests
    // for a target that cannot be looked at).
    const double d = distanceTo(*t, t->IsTargetable() ? bestLook : bestNear);
    // Strict comparisons: on equal distances the earlier target wins.
    if (bestLook > d && t->IsTargetable()) {
      // Announced at once and not only for the final winner: with distances of 0.5, 0.3 and 0.1 in
      // list order, all three targets may be told in a single pass.
      SetLookAtTarget(t);
      lookCandidate = t;
      bestLook = d;
    }
    if (bestNear > d) {
      m_NearestTarget = t;
      nearCandidate = t;
      bestNear = d;
    }
  }
  ITarget* lookAt = m_LookAtTarget.Get();
  ITarget* nearest = m_NearestTarget.Get();
  if (paused && lookAt && nearest) {
    // A paused hero keeps facing what is near him unless the look-at target stands close by.
    const bool hostageNearest = IS_HOSTAGES_COHORT_ON && dynamic_cast<Hostage*>(nearest) != nullptr;
    // A look-at target 20 units from the nearest one is dropped in favour of it when the nearest
    // is a bot, but kept when the nearest is a hostage.
    const float limit = hostageNearest ? 100.0f : 15.0f;
    if (glm::distance(lookAt->Position(), nearest->Position()) > limit)
      lookCandidate = nearCandidate;
  }
  // Stored first, because SetLookAtTarget compares with it: when one target wins both choices,
  // this last call does not tell it again.
  m_NearestTarget = nearCandidate;
  SetLookAtTarget(lookCandidate);
}

// Drops the track along with the entry, so that a later target at the same address starts with a
// full projection. A target that is not in the list changes nothing.
void GameController::RemoveTarget(const ITarget* target) {
  targetTracks_.erase(target);
  std::erase_if(activeTargets, [target](const Ref<ITarget>& t) { return t.Get() == target; });
}

void GameController::OnBotDead(const EventPayload& data) {
  SceneObject* const object = PayloadObject<Bot>(data, Events::OnBotDead);
  if (!object) return;
  auto it = std::find_if(activeBots.begin(), activeBots.end(),
                         [&](const Ref<SceneObject>& b) { return b.Get() == object; });
  // A bot no longer listed has been handled already, so a second report of its death has no
  // effect.
  if (it == activeBots.end()) return;
  activeBots.erase(it);
  ITarget* target = object->Get<ITarget>();
  if (!target) return;
  RemoveTarget(target);
  // A frozen bot shatters and goes at once; the others stay as bodies.
  if (auto* bot = dynamic_cast<Bot*>(target);
      bot && bot->GetBotState() == BotState::HitWithFrostArrow) {
    // For other deaths both choices may go on pointing at the body until the next pass chooses
    // again.
    if (m_NearestTarget.Get() == target) m_NearestTarget.Reset();
    if (m_LookAtTarget.Get() == target) m_LookAtTarget.Reset();
  }
}

void GameController::OnHostageFreed(const EventPayload& data) {
  SceneObject* const object = PayloadObject<Hostage>(data, Events::OnHostageFreed);
  if (!object) return;
  if (const ITarget* target = object->Get<ITarget>()) RemoveTarget(target);
}

void GameController::OnExitCheckPoint(CheckPoint* _CheckPointLeft) {
  RemoveTarget(_CheckPointLeft);
}

void GameController::OnHeroStateChanged(HeroState, HeroState _Current) {
  m_CronAction = _Current == HeroState::Pause ? &GameController::StraightDistanceTracker
                                              : &GameController::SplineDistanceTracker;
}

// Stops at MaxLevelNumber: the last level leads to itself. Taking the minimum before adding 1 also
// keeps a huge number from overflowing.
int GameController::NextLevelNumber() const {
  return std::min(currentLevelNumber, GameConstants::MaxLevelNumber - 1) + 1;
}

Water* GameController::GetWater() const {
  return water.Get();
}

void GameController::SetCurrentLevelNumber(int value) {
  currentLevelNumber = value;
  if (PreferencesStore* prefs = Prefs()) {
    prefs->SetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, value);
    prefs->Save();
  }
}

void GameController::SetCanPlaySound(bool value) {
  if (PreferencesStore* prefs = Prefs()) {
    prefs->SetInt(HalvikConstants::KEY_CAN_PLAY_SOUND, value ? 1 : 0);
    prefs->Save();
  }
  canPlaySound = value;
}

void GameController::SetCanPlayHaptik(bool value) {
  if (PreferencesStore* prefs = Prefs()) {
    prefs->SetInt(HalvikConstants::KEY_CAN_PLAY_HAPTIC, value ? 1 : 0);
    prefs->Save();
  }
  canPlayHaptik = value;
}

// The statistics go out first because they need the number of the level just played. By the time
// listeners hear of a success, currentLevelNumber is already the next level; after a failure it is
// unchanged.
void GameController::GameComplete(bool success) {
  if (success) {
    StatsPublisher::LevelSuccess(currentLevelNumber, "Level");
    SetCurrentLevelNumber(NextLevelNumber());
  } else {
    StatsPublisher::LevelFail(currentLevelNumber, "Level");
  }
  if (!OnGameCompleted.Empty()) OnGameCompleted.Invoke(success);
}

void GameController::PlayHaptic(HapticKind type) {
  Haptics* haptics = GetWorld().Service<Haptics>();
  if (canPlayHaptik && haptics && haptics->IsSupported()) haptics->Play(type);
}

// Advances and saves the level number only: no statistics are sent and OnGameCompleted is not
// raised.
void GameController::GameSkipped() {
  SetCurrentLevelNumber(NextLevelNumber());
}

// The answer is cached by name, a negative one included, so a change of the player's cohort goes
// unnoticed until cohortState is cleared. An empty cohort matches nothing.
bool GameController::IsCoHortActive(GameConstants::CoHorts coHort) {
  const std::string key = CoHortName(coHort);
  if (auto it = cohortState.find(key); it != cohortState.end()) return it->second;
  const std::string cohort = KestrelSdk::GetPlayerCohort();
  const bool result = !cohort.empty() && cohort == key;
  cohortState[key] = result;
  return result;
}

}  // namespace ql
