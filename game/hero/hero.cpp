/*
 * Drives the hero along a spline with a small state machine. Each Update first copies the
 * controller's targets and picks a state, then runs that state's handler, which changes speed,
 * advances the path fraction, moves the object and turns it. Game events can also force a state or
 * fill the list of explosives, which a timed scan reduces to one nearest position for the paused
 * hero to face. Every state change goes through SetHeroState, whose callback resets the run speed,
 * so heroState must not be written directly.
 */
#include "game/hero/hero.h"

#include <algorithm>
#include <limits>

#include "engine/core/trace.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_world.h"
#include "engine/spline/spline_path.h"
#include "engine/tween/tween_system.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_progress_bar.h"
#include "game/hero/explosive_details.h"
#include "game/runtime/events.h"

namespace ql {
namespace {
// The layer a visibility ray must hit first for the hero to count as seen.
constexpr int kHeroLayer = 14;
// Extra distance beyond the stopping distance before a braking or paused hero runs again; it keeps
// him from flickering between states at the border.
constexpr float kHysteresis = 30;

// Both points are copies, so flattening them leaves the caller's values alone. Height differences
// do not count toward stopping.
float HorizontalDistance(Vec3 a, Vec3 b) {
  a.y = b.y = 0;
  return glm::distance(a, b);
}
}  // namespace

void Hero::DeclareFields(FieldList<Hero>& f) {
  // Each Range limits the field added just before it, so keep the pairs together when inserting a
  // field.
  f.Add("progressBar", &Hero::progressBar)
      .Add("m_BotDetectorLayer", &Hero::m_BotDetectorLayer)
      .Add("m_RotationAcceleration", &Hero::m_RotationAcceleration)
      .Range(0, 1000)
      .Add("m_RotationMinSpeed", &Hero::m_RotationMinSpeed)
      .Range(0, 1000)
      .Add("m_RotationMaxSpeed", &Hero::m_RotationMaxSpeed)
      .Range(0, 1000)
      .Add("m_RunAcceleration", &Hero::m_RunAcceleration)
      .Range(0, 1)
      .Add("m_RunDeceleration", &Hero::m_RunDeceleration)
      .Range(0, 1)
      .Add("m_RunMinSpeed", &Hero::m_RunMinSpeed)
      .Range(0, 1)
      .Add("m_RunMaxSpeed", &Hero::m_RunMaxSpeed)
      .Range(0, 1);
}

// The run, brake and turn code passes these pairs to std::clamp, whose behaviour is undefined when
// the low bound is above the high one. Equal bounds pass, and an empty result means no problem was
// found.
std::vector<std::string> Hero::Validate() const {
  // The speeds are clamped between these; a minimum above its maximum has no speed at all.
  std::vector<std::string> problems;
  if (m_RunMinSpeed > m_RunMaxSpeed)
    problems.push_back("m_RunMinSpeed: " + std::to_string(m_RunMinSpeed) +
                       " is above m_RunMaxSpeed " + std::to_string(m_RunMaxSpeed));
  if (m_RotationMinSpeed > m_RotationMaxSpeed)
    problems.push_back("m_RotationMinSpeed: " + std::to_string(m_RotationMinSpeed) +
                       " is above m_RotationMaxSpeed " + std::to_string(m_RotationMaxSpeed));
  return problems;
}

// The new state is stored before the callbacks run, so a listener that reads GetHeroState sees it.
// Setting the same state again does nothing, which keeps the run speed from being reset every
// frame.
void Hero::SetHeroState(HeroState state) {
  if (state == heroState) return;
  const HeroState previous = heroState;
  heroState = state;
  if (Trace::Enabled())
    Trace::Record("hero_state", {{"from", EnumName(previous)}, {"to", EnumName(state)}});
  OnHeroStateChanged.Invoke(previous, state);
}

void Hero::SetCurrentTarget(ITarget* target) {
  // A new target restarts the turn at its slowest speed, so the hero eases into it; the same
  // target, passed in every frame, keeps the speed built up so far.
  if (target != lookAtTarget.Get()) m_CurrentRotationSpeed = m_RotationMinSpeed;
  lookAtTarget = target;
}

// The spline is rebuilt with uniform sampling before its length is read and the first position
// evaluated. Without a controller or a spline lengthOfTrack stays 0, and Advance then leaves the
// hero where he is.
void Hero::Start() {
  GameController* controller = GameController::Instance();
  if (SplinePath* spline = controller ? controller->PathSpline() : nullptr) {
    splineComputer = spline;
    spline->SetUniformSampling(true);
    spline->Rebuild();
    lengthOfTrack = static_cast<float>(spline->Length(0, 1));
    // Stand at the start of the path from the first frame, not only once running.
    MoveTowardSplinePos();
  }
  // The bar is fed the path fraction, which already runs from 0 to 1.
  if (LevelProgressBar* bar = progressBar.Get()) bar->denominator = 1;
}

// Each listener added here is removed in OnDisable with the same event and method; a new one needs
// both halves.
void Hero::OnEnable() {
  EventManager::StartListening(Events::OnGameStarted, this, &Hero::OnGameStarted);
  EventManager::StartListening(Events::OnGameOver, this, &Hero::OnGameOver);
  EventManager::StartListening(Events::OnLastBotKilled, this, &Hero::OnLastBotKilled);
  EventManager::StartListening(Events::OnHostageKilled, this, &Hero::OnHostageKilled);
  EventManager::StartListening(Events::OnExplosiveInstantiated, this,
                               &Hero::OnExplosiveInstantiated);
  EventManager::StartListening(Events::OnExplosiveExploded, this, &Hero::OnExplosiveGone);
  EventManager::StartListening(Events::OnExplosiveOutOfSight, this, &Hero::OnExplosiveGone);
  OnHeroStateChanged.Add(this, &Hero::HeroStateChanged);
  // Scan once now rather than wait for the timer's first tick.
  Cron_NearestExplosive();
  explosiveScan = CallEvery(0.1f, 0.1f, [this] { Cron_NearestExplosive(); });
}

void Hero::OnDisable() {
  EventManager::StopListening(Events::OnGameStarted, this, &Hero::OnGameStarted);
  EventManager::StopListening(Events::OnGameOver, this, &Hero::OnGameOver);
  EventManager::StopListening(Events::OnLastBotKilled, this, &Hero::OnLastBotKilled);
  EventManager::StopListening(Events::OnHostageKilled, this, &Hero::OnHostageKilled);
  EventManager::StopListening(Events::OnExplosiveInstantiated, this,
                              &Hero::OnExplosiveInstantiated);
  EventManager::StopListening(Events::OnExplosiveExploded, this, &Hero::OnExplosiveGone);
  EventManager::StopListening(Events::OnExplosiveOutOfSight, this, &Hero::OnExplosiveGone);
  OnHeroStateChanged.Remove(this, &Hero::HeroStateChanged);
  CancelCall(explosiveScan);
  // Zero means that no scan is scheduled; OnExplosiveGone tests for it.
  explosiveScan = 0;
}

void Hero::OnGameStarted(const EventPayload&) {
  isGameStarted = true;
}

void Hero::OnGameOver(const EventPayload& data) {
  const bool* won = std::any_cast<bool>(&data);
  // The pointer form of any_cast gives null when the payload is not a bool, so a malformed event
  // is ignored. A win is ignored too, including the one HandleRunState announces itself.
  if (!won || *won) return;
  SetHeroState(HeroState::Dead);
  // After a hostage's death the hero is Dead but stays upright; otherwise he tips over, through a
  // tween when that service exists and in one step when it does not.
  if (isHostageKilled) return;
  if (TweenSystem* tweens = GetWorld().Service<TweenSystem>()) {
    tweens->Rotate(GetTransform(), EulerToQuat({-75, 0, 0}), 1.0f).SetOwner(*this);
  } else {
    GetTransform().SetRotation(EulerToQuat({-75, 0, 0}));
  }
}

void Hero::OnLastBotKilled(const EventPayload&) {
  // The two end states are final, so a late event cannot set the hero running again.
  if (heroState == HeroState::Dead || heroState == HeroState::ReachedFinish) return;
  SetHeroState(HeroState::ToFinish);
}

void Hero::OnHostageKilled(const EventPayload&) {
  isHostageKilled = true;
}

void Hero::OnExplosiveInstantiated(const EventPayload& data) {
  // A payload of another type, or one with no component in it, is not tracked.
  if (const auto* details = std::any_cast<ExplosiveDetails>(&data); details && details->reference) {
    explosives.push_back(details->reference);
  }
}

// Serves both the exploded and the out-of-sight event. An explosive can raise both, so not finding
// it in the list is normal.
void Hero::OnExplosiveGone(const EventPayload& data) {
  const auto* details = std::any_cast<ExplosiveDetails>(&data);
  if (!details) return;
  const Component* gone = details->reference.Get();
  auto it = std::find_if(explosives.begin(), explosives.end(),
                         [&](const Ref<Component>& e) { return e.Get() == gone; });
  if (it != explosives.end()) explosives.erase(it);
  // Only disabling and enabling the hero restarts the scan.
  if (explosives.empty() && explosiveScan) {
    CancelCall(explosiveScan);
    explosiveScan = 0;
  }
}

// Keeps only the position of the closest live explosive, measured in all three dimensions.
// HandlePauseState reads this copy, so a moving bomb is followed in steps of the scan interval.
void Hero::Cron_NearestExplosive() {
  if (explosives.empty()) return;
  const Vec3 at = GetTransform().Position();
  float best = std::numeric_limits<float>::infinity();
  for (const Ref<Component>& e : explosives) {
    const Component* explosive = e.Get();
    if (!explosive) continue;
    const Vec3 p = explosive->Object().GetTransform().Position();
    const float d = glm::distance(p, at);
    if (d < best) {
      best = d;
      nearestExplosivePosition = p;
    }
  }
}

void Hero::HeroStateChanged(HeroState, HeroState current) {
  // The speed restarts from zero, but the next running frame clamps it up to m_RunMinSpeed. With
  // the default values that is 0.012 at first, then 58 more frames to reach 0.035.
  if (current == HeroState::Run || current == HeroState::Pause) m_RunSpeed = 0;
  // The final run starts at full speed with no build-up.
  if (current == HeroState::ToFinish) m_RunSpeed = m_RunMaxSpeed;
}

// Casts from the target toward the hero and asks whether the first thing hit is on the hero's
// layer, so an obstacle between them hides the target. Without physics, or with both at the same
// point, the answer is no, which makes UpdateHeroStateTarget choose Run.
bool Hero::IsVisible(const ITarget& target) const {
  if (!target.IsVisibilityCheckRequired()) return true;
  PhysicsWorld* physics = GetWorld().Service<PhysicsWorld>();
  if (!physics) return false;
  const Vec3 from = target.VisibilityCheckPosition();
  const Vec3 toHero = GetTransform().Position() - from;
  if (glm::dot(toHero, toHero) < 1e-12f) return false;
  const auto hit = physics->Raycast(from, glm::normalize(toHero), kUnlimited, m_BotDetectorLayer);
  return hit && hit->object && hit->object->Layer() == kHeroLayer;
}

// Picks the state for this frame; the order of the tests matters. Distance is measured to the
// nearest target, but the limits come from the look-at target. With a stopping distance of 50, a
// running hero brakes below 50 and a braking or paused one runs again only above 80. A hidden
// target means Run before any distance is compared. Run below the stopping distance gives ToPause
// first, so Pause follows on a later frame, once he is also below the minimum distance.
HeroState Hero::UpdateHeroStateTarget() {
  const HeroState s = heroState;
  if (s == HeroState::Dead || s == HeroState::ReachedFinish) return s;
  if (GameController* controller = GameController::Instance()) {
    // Copied even before the game starts, so the waiting hero can already face a target.
    nearestTarget = controller->NearestTarget();
    SetCurrentTarget(controller->LookAtTarget());
  }
  if (!isGameStarted) return HeroState::Pause;
  ITarget* nearest = nearestTarget.Get();
  ITarget* lookAt = lookAtTarget.Get();
  if (!nearest || !lookAt) return s;
  const float d = HorizontalDistance(nearest->Position(), GetTransform().Position());
  const float stop = lookAt->StoppingDistanceFromTarget();
  const float min = lookAt->MinDistanceFromTarget();
  if (!IsVisible(*lookAt)) return HeroState::Run;
  if (s == HeroState::Pause && d > stop + kHysteresis) return HeroState::Run;
  if (s == HeroState::ToPause && d > stop + kHysteresis) return HeroState::Run;
  // A static target does not hold the hero: once paused, he runs on at the next update.
  if (s == HeroState::Pause && lookAt->IsStatic()) return HeroState::Run;
  if (s == HeroState::Run && d < stop) return HeroState::ToPause;
  if (d < min && (s == HeroState::Run || s == HeroState::ToPause)) {
    // Reached only on the change into Pause, so the target is told once for each stop.
    lookAt->WhileMinDistanceReached();
    return HeroState::Pause;
  }
  return s;
}

// The state is settled before the switch, so a change takes effect in the same frame. Dead and
// ReachedFinish have no handler and leave the hero still.
void Hero::Update() {
  SetHeroState(UpdateHeroStateTarget());
  switch (heroState) {
    case HeroState::Run:
    case HeroState::ToFinish:
      HandleRunState();
      break;
    case HeroState::ToPause:
      HandleDeceleration();
      break;
    case HeroState::Pause:
      HandlePauseState();
      break;
    default:
      break;
  }
}

// Turns speed into a fraction of the path: at speed 0.035, a frame of 0.02 s and a length of 700,
// the step is 0.02 * 35 / 700 = 0.001. The fraction never goes back and stops at 1.
void Hero::Advance() {
  if (lengthOfTrack <= 0) return;
  const float step = GetWorld().Time().DeltaTime() * m_RunSpeed * 1000 / lengthOfTrack;
  splineTrackingPercent = std::min(1.0f, splineTrackingPercent + std::max(0.0f, step));
}

void Hero::MoveTowardSplinePos() {
  if (const SplinePath* spline = splineComputer.Get())
    GetTransform().SetPosition(spline->Evaluate(splineTrackingPercent));
}

void Hero::HandleRunState() {
  m_RunSpeed = std::clamp(m_RunSpeed + m_RunAcceleration, m_RunMinSpeed, m_RunMaxSpeed);
  Advance();
  if (LevelProgressBar* bar = progressBar.Get()) bar->numeratorTarget = splineTrackingPercent;
  // The state changes before the controller and the listeners are told. ReachedFinish is final, so
  // later frames do not come here and the win is announced once.
  if (splineTrackingPercent >= 1) {
    SetHeroState(HeroState::ReachedFinish);
    if (GameController* controller = GameController::Instance()) controller->GameComplete(true);
    EventManager::TriggerEvent(Events::OnGameOver, true);
    return;
  }
  MoveTowardSplinePos();
  // Face the look-at target, else the nearest one, else the end of the path.
  if (ITarget* t = lookAtTarget.Get()) {
    LookAtBot(t->Position());
  } else if (ITarget* n = nearestTarget.Get()) {
    LookAtBot(n->Position());
  } else if (const SplinePath* spline = splineComputer.Get()) {
    LookAtBot(spline->Evaluate(1));
  }
}

// Slows by a fixed amount each frame but not below m_RunMinSpeed, so he keeps creeping until
// UpdateHeroStateTarget chooses another state. By default, 0.035 falls to 0.012 in 29 frames.
void Hero::HandleDeceleration() {
  m_RunSpeed = std::clamp(m_RunSpeed - m_RunDeceleration, m_RunMinSpeed, m_RunMaxSpeed);
  Advance();
  MoveTowardSplinePos();
  if (ITarget* t = lookAtTarget.Get()) {
    LookAtBot(t->Position());
  } else if (ITarget* n = nearestTarget.Get()) {
    LookAtBot(n->Position());
  }
}

// An explosive is faced only when it is nearer than the target: with the target at 60 and the
// explosive at 45 he turns to the explosive. With no target, 2000 stands in for the distance.
void Hero::HandlePauseState() {
  ITarget* lookAt = lookAtTarget.Get();
  ITarget* nearest = nearestTarget.Get();
  const Vec3 at = GetTransform().Position();
  if (!explosives.empty()) {
    const float e = glm::distance(nearestExplosivePosition, at);
    const float t = lookAt    ? glm::distance(lookAt->Position(), at)
                    : nearest ? glm::distance(nearest->Position(), at)
                              : 2000.0f;
    if (t > e) {
      LookAtBot(nearestExplosivePosition);
      return;
    }
  }
  if (lookAt) {
    LookAtBot(lookAt->Position());
  } else if (nearest) {
    LookAtBot(nearest->Position());
  }
}

void Hero::LookAtBot(const Vec3& point) {
  const Vec3 at = GetTransform().Position();
  Vec3 heading = point + Vec3(0, 5, 0) - at;
  heading.y = 0;  // turn about the vertical axis only
  // A point straight above or below leaves no direction to turn to.
  if (glm::dot(heading, heading) < 1e-8f) return;
  const Quat wanted = LookRotation(heading, kUp);
  m_CurrentRotationSpeed = std::clamp(m_CurrentRotationSpeed + m_RotationAcceleration,
                                      m_RotationMinSpeed, m_RotationMaxSpeed);
  // The share of the remaining turn made this frame, for example 0.02 s * 10 = 0.2. The cap stops
  // a long frame from overshooting, and glm::lerp expects a factor from 0 to 1.
  const float k = std::min(1.0f, GetWorld().Time().DeltaTime() * m_CurrentRotationSpeed);
  Quat current = GetTransform().Rotation();
  if (glm::dot(current, wanted) < 0) current = -current;  // interpolate the short way
  // A linear blend of two quaternions is shorter than unit length, so it is normalized before use
  // as a rotation.
  GetTransform().SetRotation(glm::normalize(glm::lerp(current, wanted, k)));
}

}  // namespace ql
