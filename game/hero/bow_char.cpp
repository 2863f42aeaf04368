/*
 * Fires a single arrow per press through a chain of timed routines. Update polls the pointer while
 * the bow is ready and calls HandleTap, which fixes the target, starts the turn and LaunchAfter,
 * then enters Fired. That state starts the sound and the release effect in parallel with the
 * launch, and ReleaseEffectAfter also carries the cycle on to Loading, from where StateAfter
 * reaches ReadyToFire. The routines share the nocked arrow: the launch hides it and Loading shows
 * it again.
 */
#include "game/hero/bow_char.h"

#include "engine/anim/animation_state_machine.h"
#include "engine/audio/audio_source.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween_system.h"
#include "game/flow/game_controller.h"
#include "game/hero/arrow.h"
#include "game/runtime/events.h"

namespace ql {
namespace {
constexpr float kLaunchDelay = 0.4f;
constexpr float kBodyTurnTime = 0.2f;
constexpr float kWooshDelay = 0.3f;
constexpr float kReleaseEffectDelay = 0.5f;
constexpr float kReleaseToLoading = 0.3f;  // after the release effect
constexpr float kLoadingToReady = 0.2f;
constexpr double kWooshHeard = 0.1;

bool CanPlaySound() {
  const GameController* controller = GameController::Instance();
  return controller && controller->CanPlaySound();
}
}  // namespace

void BowChar::DeclareFields(FieldList<BowChar>& f) {
  f.Add("man", &BowChar::man)
      .Add("bow", &BowChar::bow)
      .Add("displayArrow", &BowChar::displayArrow)
      .Add("arrow", &BowChar::arrow)
      .Add("raycastLayers", &BowChar::raycastLayers)
      .Add("arrowReleaseVelocity", &BowChar::arrowReleaseVelocity)
      .Range(0, 100000)
      .Add("releaseParticle", &BowChar::releaseParticle)
      .Add("wooshAudio", &BowChar::wooshAudio);
}

// The animators are found before ChangeState, which sends the bow its Load trigger. As bowState
// begins as Fired, the change takes effect.
void BowChar::Start() {
  player = GetWorld().FindWithTag("Player");
  if (SceneObject* body = man.Get()) bodyAnimator = body->GetInChildren<AnimationStateMachine>();
  if (SceneObject* model = bow.Get())
    bowAnimator = model->GetInChildren<AnimationStateMachine>(true);
  ChangeState(BowState::Loading);
}

void BowChar::OnEnable() {
  EventManager::StartListening(Events::OnGameOver, this, &BowChar::OnGameOver);
}

void BowChar::OnDisable() {
  EventManager::StopListening(Events::OnGameOver, this, &BowChar::OnGameOver);
}

void BowChar::OnGameOver(const EventPayload&) {
  isGameOver = true;
}

void BowChar::Update() {
  if (isGameOver) return;
  if (bowState == BowState::ReadyToFire) {
    const InputService* input = GetWorld().Service<InputService>();
    if (input && input->PointerPressed()) HandleTap(input->PointerPosition());
  }
  AudioSource* woosh = wooshAudio.Get();
  if (CanPlaySound() && woosh && woosh->IsPlaying() && woosh->PlayPosition() > kWooshHeard)
    woosh->Stop();
}

void BowChar::HandleTap(Vec2 screenPoint) {
  if (isGameOver || bowState != BowState::ReadyToFire) return;
  World& world = GetWorld();
  const Camera* camera = Camera::Main(world);
  PhysicsWorld* physics = world.Service<PhysicsWorld>();
  if (!camera || !physics) return;
  const Ray ray = camera->ScreenPointToRay(screenPoint);
  const auto hit = physics->Raycast(ray.origin, ray.direction, kUnlimited, raycastLayers);
  if (!hit) return;  // a miss fires nothing
  const Vec3 target = hit->point;
  if (SceneObject* body = man.Get()) {
    Transform& t = body->GetTransform();
    // Looking at the body's own height keeps it upright, so it turns toward the target without
    // leaning. The 0.2 s turn ends before the launch at 0.4 s.
    if (TweenSystem* tweens = world.Service<TweenSystem>())
      tweens->LookAt(t, {target.x, t.Position().y, target.z}, kBodyTurnTime).SetOwner(*this);
  }
  StartRoutine(LaunchAfter(kLaunchDelay, target));
  ChangeState(BowState::Fired);
}

// Switches only the renderer, so the object stays active while its transform is read for the
// launch and the effect.
void BowChar::SetNockedVisible(bool visible) {
  SceneObject* nocked = displayArrow.Get();
  if (MeshRenderer* renderer = nocked ? nocked->Get<MeshRenderer>() : nullptr)
    renderer->SetEnabled(visible);
}

// The target is taken by value because the routine outlives the call that started it. The start
// point is read after the wait, when the turn may have moved the nocked arrow.
Routine BowChar::LaunchAfter(float seconds, Vec3 target) {
  co_await WaitSeconds(seconds);
  const SceneObject* nocked = displayArrow.Get();
  const SceneObject* original = arrow.Get();
  if (!nocked || !original) co_return;
  const Vec3 start = nocked->GetTransform().Position();
  SceneObject& shot = GetWorld().Instantiate(*original, start, original->GetTransform().Rotation());
  // A fresh copy still needs its flight set up (trigger collider, no gravity).
  if (Arrow* a = shot.Get<Arrow>()) a->Init();
  shot.GetTransform().SetPosition(start);
  SetNockedVisible(false);
  const Vec3 to = target - start;
  RigidBody* body = shot.Get<RigidBody>();
  // The old velocity is cleared so the launch speed is exactly arrowReleaseVelocity; a target at
  // the start point gives no direction and is skipped.
  if (body && glm::dot(to, to) > 1e-12f) {
    body->SetVelocity(Vec3(0));
    body->AddForce(glm::normalize(to) * arrowReleaseVelocity, ForceMode::VelocityChange);
  }
}

Routine BowChar::WooshAfter(float seconds) {
  co_await WaitSeconds(seconds);
  // Asked after the wait, so sound switched off in the meantime is respected.
  if (!CanPlaySound()) co_return;
  if (AudioSource* woosh = wooshAudio.Get()) woosh->Play();
}

Routine BowChar::ReleaseEffectAfter(float seconds) {
  co_await WaitSeconds(seconds);
  const SceneObject* nocked = displayArrow.Get();
  if (const SceneObject* effect = releaseParticle.Get(); effect && nocked) {
    const Transform& at = nocked->GetTransform();
    GetWorld().Instantiate(*effect, at.Position() + at.Forward(),
                           effect->GetTransform().Rotation());
  }
  // Ends the punching pose and gives isRunning back the value saved when the shot began.
  if (AnimationStateMachine* body = bodyAnimator.Get()) {
    body->SetBool("isPunching_Left", false);
    body->SetBool("isRunning", lastRunState);
  }
  co_await WaitSeconds(kReleaseToLoading);
  // This is the way out of Fired, so it is reached even when the effect or the animator is absent.
  ChangeState(BowState::Loading);
}

Routine BowChar::StateAfter(float seconds, BowState next) {
  co_await WaitSeconds(seconds);
  ChangeState(next);
}

void BowChar::ChangeState(BowState next) {
  if (next == bowState) return;
  bowState = next;
  AnimationStateMachine* body = bodyAnimator.Get();
  AnimationStateMachine* bowAnim = bowAnimator.Get();
  switch (next) {
    case BowState::Fired:
      if (body) {
        // Must be read before the next line clears it, or the run would not resume after the shot.
        lastRunState = body->GetBool("isRunning");
        body->SetBool("isRunning", false);
        body->SetBool("isPunching_Left", true);
      }
      if (bowAnim) bowAnim->SetTrigger("Release");
      StartRoutine(WooshAfter(kWooshDelay));
      StartRoutine(ReleaseEffectAfter(kReleaseEffectDelay));
      break;
    case BowState::Loading:
      if (bowAnim) {
        bowAnim->SetTrigger("Load");
        bowAnim->SetSpeed(1);
      }
      SetNockedVisible(true);
      StartRoutine(StateAfter(kLoadingToReady, BowState::ReadyToFire));
      break;
    case BowState::ReadyToFire:
      break;
  }
}

}  // namespace ql
