/*
 * Opens the gate and plays the portal when targeted, and bursts confetti at the portal when the
 * level is won. Awake finds the door and subscribes to the controller; the subscription ends with
 * the first result or with the object, whichever comes first.
 */
#include "game/flow/finish_line.h"

#include "game/flow/game_controller.h"
#include "game/hero/door.h"
#include "game/progression/particle_manager.h"

namespace ql {

Vec3 FinishLine::Position() const {
  // The hero runs toward the door, while sight checks and confetti use the portal; each falls back
  // to this object's own position.
  if (const Door* door = m_Door.Get()) return door->GetTransform().Position();
  return GetTransform().Position();
}

Vec3 FinishLine::VisibilityCheckPosition() const {
  if (const ParticleSystem* portal = m_WavePortalBlue.Get())
    return portal->GetTransform().Position();
  return GetTransform().Position();
}

void FinishLine::Awake() {
  m_Door = Get<Door>();
  if (ParticleSystem* portal = m_WavePortalBlue.Get()) portal->Object().SetActive(false);
  if (GameController* controller = GameController::Instance()) {
    controller->OnGameCompleted.Add(this, &FinishLine::OnGameCompleted);
    subscribedTo_ = controller;
  }
}

void FinishLine::Start() {
  finishLinePosition = VisibilityCheckPosition();
}

void FinishLine::OnDestroy() {
  Unsubscribe();
}

void FinishLine::Unsubscribe() {
  if (GameController* controller = subscribedTo_.Get())
    controller->OnGameCompleted.Remove(this, &FinishLine::OnGameCompleted);
  // Clearing the reference makes a second call do nothing, as when OnDestroy follows a finished
  // level.
  subscribedTo_.Reset();
}

void FinishLine::OnTargeted() {
  if (Door* door = m_Door.Get()) door->Open();
  if (ParticleSystem* portal = m_WavePortalBlue.Get()) {
    portal->Object().SetActive(true);
    portal->Play();
  }
  // From now on the look-at comparison passes it over, though it can still be the nearest target.
  m_IsTargetable = false;
}

void FinishLine::OnGameCompleted(bool _IsSuccess) {
  if (_IsSuccess) {
    if (ParticleManager* particles = ParticleManager::Instance())
      particles->PlayParticle(Particles::ConfettiExplosion, finishLinePosition);
  }
  Unsubscribe();
}

}  // namespace ql
