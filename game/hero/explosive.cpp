/*
 * Announces an explosive when it starts, when it gets near the hero's depth and when it blows up,
 * each time with a payload built from its position at that moment. Start looks up the hero that
 * LateUpdate measures against, and gives a bullet bomb its single push.
 */
#include "game/hero/explosive.h"

#include "engine/physics/rigid_body.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"

namespace ql {

void Explosive::DeclareFields(FieldList<Explosive>& f) {
  // "type" names a component in the data, so the kind is authored as "explosiveType".
  f.Add("particleOnExplosion", &Explosive::particleOnExplosion)
      .Add("particleOffset", &Explosive::particleOffset)
      .Range(-10000, 10000)
      .Add("impactRange", &Explosive::impactRange)
      .Range(0, 10000)
      .Add("explosiveType", &Explosive::type);
}

ExplosiveDetails Explosive::Details() const {
  return {GetTransform().Position(), impactRange, Ref<Component>(const_cast<Explosive*>(this))};
}

void Explosive::Start() {
  player = GetWorld().FindWithTag("Player");
  EventManager::TriggerEvent(Events::OnExplosiveInstantiated, Details());
  if (type != Type::BulletBomb) return;
  const SceneObject* hero = player.Get();
  RigidBody* body = Get<RigidBody>();
  if (!hero || !body) return;
  const Vec3 toHero = hero->GetTransform().Position() - GetTransform().Position();
  // Closer than 0.0001 units (1e-8 squared) there is no usable direction, and normalizing a zero
  // vector would give NaN.
  if (glm::dot(toHero, toHero) < 1e-8f) return;
  // A velocity change ignores mass: a hero at offset (0, 0, -50) gives (0, 0, -20).
  body->AddForce(glm::normalize(toHero) * kBulletBombSpeed, ForceMode::VelocityChange);
}

void Explosive::LateUpdate() {
  if (outOfSight) return;
  const SceneObject* hero = player.Get();
  if (!hero) return;
  // The difference is signed: 30 ahead is reported, and so is anything already behind the hero.
  if (GetTransform().Position().z - hero->GetTransform().Position().z >= kOutOfSightDepth) return;
  outOfSight = true;
  EventManager::TriggerEvent(Events::OnExplosiveOutOfSight, Details());
}

void Explosive::HandleExplosion() {
  if (isExplosiveExploded) return;
  isExplosiveExploded = true;
  const Vec3 position = GetTransform().Position();
  EventManager::TriggerEvent(Events::OnExplosiveExploded, Details());
  if (const SceneObject* effect = particleOnExplosion.Get())
    GetWorld().Instantiate(*effect, position + particleOffset, effect->GetTransform().Rotation());
  GetWorld().Destroy(Object());
}

}  // namespace ql
