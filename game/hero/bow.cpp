/*
 * Turns a finger press into flying arrows and keeps the firing cycle running. OnFingerDown passes
 * the press to HandleTap, which finds the target with TargetPointFor, launches through Shoot and
 * then enters Fired; from there ChangeState and the StateAfter routines lead back to ReadyToFire
 * without further input. The arrow, its nocked model, the bow and the release effect come as one
 * set from the ArrowManager and are fetched again when it reports a switch, so delayed steps work
 * on the current set. Game over blocks new taps but leaves a cycle already under way to finish.
 */
#include "game/hero/bow.h"

#include <algorithm>

#include "engine/anim/animation_state_machine.h"
#include "engine/audio/audio_source.h"
#include "engine/core/trace.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_system.h"
#include "game/flow/game_controller.h"
#include "game/hero/arrow_manager.h"
#include "game/runtime/events.h"
#include "game/tech/pool_manager.h"

namespace ql {
namespace {
using KestrelPackages::Tech::PoolManager;

// The breathing bob of the body, in its parent's space.
constexpr float kBreathHigh = -12.94026f;
constexpr float kBreathLow = -13.24026f;
constexpr float kBreathHalf = 0.8f;
// One pass is 0.8 s up plus 0.8 s down, so 1000 passes last 1600 s, about 27 minutes.
constexpr int kBreathLoops = 1000;
// How far up or down the body may lean toward a shot, in world units of height.
constexpr float kBodyTurnHeight = 5;
constexpr float kBodyTurnTime = 0.2f;
// The combo's column: one arrow this far above and one below the middle one.
constexpr float kComboSpacing = 1;
// Shorter than kReleaseToLoading, so the body gets its Release trigger at 0.1 s, before Loading
// sends it Load at 0.3 s.
constexpr float kBodyReleaseDelay = 0.1f;
constexpr float kReleaseToLoading = 0.3f;
constexpr float kLoadingToReady = 0.1f;
constexpr float kReleaseBowSpeed = 10;
constexpr double kWooshHeard = 0.1;

void PlayHaptic(HapticKind kind) {
  if (GameController* controller = GameController::Instance()) controller->PlayHaptic(kind);
}

// Without a GameController the answer is no, and the bow stays silent.
bool CanPlaySound() {
  const GameController* controller = GameController::Instance();
  return controller && controller->CanPlaySound();
}
}  // namespace

void Bow::DeclareFields(FieldList<Bow>& f) {
  f.Add("man", &Bow::man)
      .Add("raycastLayers", &Bow::raycastLayers)
      .Add("arrowReleaseVelocity", &Bow::arrowReleaseVelocity)
      .Range(0, 100000)
      .Add("wooshAudio", &Bow::wooshAudio)
      .Add("targetBoardLayer", &Bow::targetBoardLayer)
      .Add("puppetLayer", &Bow::puppetLayer);
}

Arrow::Type Bow::CurrentArrowType() const {
  const Arrow* current = arrow.Get();
  return current ? current->ArrowType() : Arrow::Type::Default;
}

void Bow::Awake() {
  arrowManager = Get<ArrowManager>();
}

// The arrow set and the body's animator are fetched before ChangeState because entering Loading
// triggers their Load animations and shows the nocked arrow. bowState begins as Fired, so this
// first change is not dropped as a repeat and it starts the cycle.
void Bow::Start() {
  TakeArrowSet();
  player = GetWorld().FindWithTag("Player");
  if (SceneObject* body = man.Get()) bodyAnimator = body->GetInChildren<AnimationStateMachine>();
  ChangeState(BowState::Loading);
  StartBreathing();
}

void Bow::TakeArrowSet() {
  const ArrowManager* manager = arrowManager.Get();
  if (!manager) return;
  arrow = manager->GetArrow();
  displayArrow = manager->DisplayArrow();
  bow = manager->BowArrowParent();
  releaseParticle = manager->ArrowReleaseParticle();
  SceneObject* model = bow.Get();
  bowAnimator = model ? model->GetInChildren<AnimationStateMachine>(true) : nullptr;
}

void Bow::OnArrowSwitched() {
  TakeArrowSet();
}

// Only the height moves: x and z are read once here and reused in both steps.
void Bow::StartBreathing() {
  SceneObject* body = man.Get();
  TweenSystem* tweens = GetWorld().Service<TweenSystem>();
  if (!body || !tweens) return;
  Transform& t = body->GetTransform();
  const Vec3 rest = t.LocalPosition();
  breathingSequence = tweens->NewSequence();
  breathingSequence.Append(tweens->MoveLocal(t, {rest.x, kBreathHigh, rest.z}, kBreathHalf))
      .Append(tweens->MoveLocal(t, {rest.x, kBreathLow, rest.z}, kBreathHalf));
  breathingSequence.SetLoops(kBreathLoops).SetOwner(*this);
}

void Bow::OnEnable() {
  EventManager::StartListening(Events::OnGameOver, this, &Bow::OnGameOver);
  if (InputService* input = GetWorld().Service<InputService>())
    fingerKey_ = input->fingerDown.Add([this](const Finger& finger) { OnFingerDown(finger); });
  if (ArrowManager* manager = arrowManager.Get())
    manager->onArrowSwitched.Add(this, &Bow::OnArrowSwitched);
}

void Bow::OnDisable() {
  EventManager::StopListening(Events::OnGameOver, this, &Bow::OnGameOver);
  if (InputService* input = GetWorld().Service<InputService>())
    input->fingerDown.Remove(fingerKey_);
  fingerKey_ = {};
  if (ArrowManager* manager = arrowManager.Get())
    manager->onArrowSwitched.Remove(this, &Bow::OnArrowSwitched);
}

void Bow::OnGameOver(const EventPayload&) {
  isGameOver = true;
}

void Bow::OnFingerDown(const Finger& finger) {
  const InputService* input = GetWorld().Service<InputService>();
  HandleTap(input ? input->PointerPosition() : finger.screenPosition, finger.overInterface);
}

// The start point is read before Shoot hides the nocked arrow. A ray that hits nothing still
// fires, toward the world origin, and Fired is entered even when no arrow could be launched, so
// the cycle carries on.
void Bow::HandleTap(Vec2 screenPoint, bool overInterface) {
  if (isGameOver || overInterface || bowState != BowState::ReadyToFire) return;
  const SceneObject* nocked = displayArrow.Get();
  const Vec3 start = nocked ? nocked->GetTransform().Position() : GetTransform().Position();
  const Vec3 target = TargetPointFor(screenPoint);
  Shoot(start, target);
  ChangeState(BowState::Fired);
}

Vec3 Bow::TargetPointFor(Vec2 screenPoint) const {
  World& world = GetWorld();
  const Camera* camera = Camera::Main(world);
  PhysicsWorld* physics = world.Service<PhysicsWorld>();
  if (!camera || !physics) return Vec3(0);
  const Ray ray = camera->ScreenPointToRay(screenPoint);
  const auto hit = physics->Raycast(ray.origin, ray.direction, kUnlimited, raycastLayers);
  if (!hit) return Vec3(0);
  Vec3 target = hit->point;
  // A tap on a target board aims at the bot standing behind it, when the way from that
  // body part back toward the bow is blocked (by the board).
  if (hit->object && (targetBoardLayer & LayerBit(hit->object->Layer())) != 0) {
    // Casts the same camera ray again against puppetLayer alone, so the board in front cannot stop
    // it.
    if (const auto part = physics->Raycast(ray.origin, ray.direction, kUnlimited, puppetLayer)) {
      const Vec3 back = GetTransform().Position() - part->point;
      // The squared length is checked first because a zero vector, a part exactly at the bow's
      // position, has no direction to normalize.
      if (glm::dot(back, back) > 1e-12f &&
          physics->Raycast(part->point, glm::normalize(back), kUnlimited, raycastLayers)) {
        target = part->point;
      }
    }
  }
  return target;
}

void Bow::Shoot(const Vec3& start, const Vec3& target) {
  if (Trace::Enabled()) {
    Trace::Record("bow_shot", {{"type", EnumName(CurrentArrowType())},
                               {"start", {start.x, start.y, start.z}},
                               {"target", {target.x, target.y, target.z}}});
  }
  // Without an arrow set (no arrow manager, or one without entries) there is nothing to nock.
  if (!arrow) return;
  if (CurrentArrowType() == Arrow::Type::Combo1) {
    ComboShot(start, target);
  } else {
    SingleShot(start, target);
  }
}

// Returns null when there is no pool manager, no pooled instance or no Arrow on it. The velocity
// is cleared because Launch adds to whatever the body already has, and a reused arrow could
// otherwise keep speed from its last flight.
Arrow* Bow::TakeArrow() {
  PoolManager* pools = PoolManager::Instance();
  SceneObject* instance = pools ? pools->GetInstance(ArrowPoolKey(CurrentArrowType())) : nullptr;
  Arrow* taken = instance ? instance->Get<Arrow>() : nullptr;
  if (!taken) return nullptr;
  taken->Init();
  if (RigidBody* body = taken->Body()) body->SetVelocity(Vec3(0));
  return taken;
}

// The arrow is taken first, so a failed take leaves the nocked arrow visible and plays no haptic.
// It must be at start before Launch, which measures the direction from the arrow's own position.
void Bow::SingleShot(const Vec3& start, const Vec3& target) {
  Arrow* shot = TakeArrow();
  if (!shot) return;
  PlayHaptic(HapticKind::MediumImpact);
  shot->GetTransform().SetPosition(start);
  if (SceneObject* nocked = displayArrow.Get()) nocked->SetActive(false);
  TurnBodyToward(target);
  Launch(*shot, target);
}

void Bow::ComboShot(const Vec3& start, const Vec3& target) {
  Arrow* column[3] = {};
  for (Arrow*& each : column) {
    if (!(each = TakeArrow())) return;
  }
  // With start height 2 and target height 5, the arrows leave from 3, 2 and 1 and aim at 6, 5 and
  // 4: each climbs by 3 over the same ground.
  const Vec3 step = kUp * kComboSpacing;
  column[0]->GetTransform().SetPosition(start + step);
  column[1]->GetTransform().SetPosition(start);
  column[2]->GetTransform().SetPosition(start - step);
  if (SceneObject* nocked = displayArrow.Get()) nocked->SetActive(false);
  PlayHaptic(HapticKind::HeavyImpact);
  TurnBodyToward(target);
  // Each arrow aims at the target moved by its own offset, so the column flies parallel.
  Launch(*column[0], target + step);
  Launch(*column[1], target);
  Launch(*column[2], target - step);
}

// Turns the parent of the body because the breathing tween is moving the body itself. The clamp
// limits the height looked at, not the angle: with the pivot at height 2, a target at height 12 is
// looked at as if at 7. The arrow's own path is not clamped.
void Bow::TurnBodyToward(const Vec3& target) {
  SceneObject* body = man.Get();
  Transform* pivot = body ? body->GetTransform().Parent() : nullptr;
  TweenSystem* tweens = GetWorld().Service<TweenSystem>();
  if (!pivot || !tweens) return;
  const float height = pivot->Position().y;
  const float h = std::clamp(target.y, height - kBodyTurnHeight, height + kBodyTurnHeight);
  tweens->LookAt(*pivot, {target.x, h, target.z}, kBodyTurnTime).SetOwner(*this);
}

// Normalizing makes the speed independent of distance, and VelocityChange makes it independent of
// mass. An offset of (0, 3, 4) has length 5, so at speed 10 the arrow gets (0, 6, 8). A target
// within a millionth of a unit gives no usable direction, and no force is applied.
void Bow::Launch(Arrow& shot, const Vec3& target) {
  RigidBody* body = shot.Body();
  if (!body) return;
  const Vec3 to = target - shot.GetTransform().Position();
  if (glm::dot(to, to) < 1e-12f) return;
  body->AddForce(glm::normalize(to) * arrowReleaseVelocity, ForceMode::VelocityChange);
}

// Entering the current state again does nothing, so no trigger or delay is started twice.
// Listeners run while GetBowState still returns the old state, and the references below are read
// after them, so a set swapped by a listener is the one used.
void Bow::ChangeState(BowState next) {
  if (next == bowState) return;
  const BowState previous = bowState;
  OnBowStateChanged.Invoke(previous, next);
  bowState = next;
  if (Trace::Enabled())
    Trace::Record("bow_state", {{"from", EnumName(previous)}, {"to", EnumName(next)}});
  AnimationStateMachine* body = bodyAnimator.Get();
  AnimationStateMachine* bowAnim = bowAnimator.Get();
  SceneObject* nocked = displayArrow.Get();
  switch (next) {
    case BowState::Fired: {
      StartRoutine(BodyReleaseAfter(kBodyReleaseDelay));
      if (bowAnim) {
        bowAnim->SetSpeed(kReleaseBowSpeed);
        bowAnim->SetTrigger("Release");
      }
      // The nocked arrow is already hidden after a tap, but its transform still gives the place:
      // one unit ahead of it, with the effect's own rotation.
      if (const SceneObject* effect = releaseParticle.Get(); effect && nocked) {
        const Transform& at = nocked->GetTransform();
        const Vec3 forward = at.Forward();
        const Vec3 ahead = glm::dot(forward, forward) > 1e-12f ? glm::normalize(forward) : kForward;
        GetWorld().Instantiate(*effect, at.Position() + ahead, effect->GetTransform().Rotation());
      }
      if (CanPlaySound()) {
        if (AudioSource* woosh = wooshAudio.Get()) woosh->Play();
      }
      // This routine is what leads out of Fired; without it the bow would ignore every later tap.
      StartRoutine(StateAfter(kReleaseToLoading, BowState::Loading));
      break;
    }
    case BowState::Loading:
      if (body) body->SetTrigger("Load");
      if (bowAnim) {
        bowAnim->SetTrigger("Load");
        // Undoes the tenfold speed set for the release, so loading plays at normal pace.
        bowAnim->SetSpeed(1);
      }
      if (nocked) nocked->SetActive(true);
      StartRoutine(StateAfter(kLoadingToReady, BowState::ReadyToFire));
      break;
    case BowState::ReadyToFire:
      break;
  }
}

Routine Bow::BodyReleaseAfter(float seconds) {
  co_await WaitSeconds(seconds);
  if (AnimationStateMachine* body = bodyAnimator.Get()) body->SetTrigger("Release");
}

// ChangeState looks up the animators and the nocked arrow after the wait, so an arrow switch
// during the delay is respected.
Routine Bow::StateAfter(float seconds, BowState next) {
  co_await WaitSeconds(seconds);
  ChangeState(next);
}

void Bow::Update() {
  if (isGameOver || !CanPlaySound()) return;
  AudioSource* woosh = wooshAudio.Get();
  // Only the first tenth of a second of the release sound is heard.
  if (woosh && woosh->IsPlaying() && woosh->PlayPosition() > kWooshHeard) woosh->Stop();
}

}  // namespace ql
