#include "game/hero/crate.h"

#include "engine/physics/box_collider.h"
#include "game/hero/prop_effects.h"
#include "game/runtime/events.h"

namespace ql {

bool Crate::HandleDestroy() {
  if (isCrateDestroyed) return false;
  isCrateDestroyed = true;
  const Transform& t = GetTransform();
  const Vec3 position = t.Position();
  const Vec3 scale = t.LossyScale();
  const BoxCollider* box = Get<BoxCollider>();
  const Vec3 size = box ? box->Size() * scale : scale;
  PlayPropEffect(Particles::CrateBreakSmoke, position);
  PlayPropSound(Audios::CrateBreak);
  EventManager::TriggerEvent(Events::OnCrateDestroyed, position);
  if (const SceneObject* broken = crateAssembled.Get()) {
    // A light push, so the planks burst apart rather than fold; they stay where they land.
    ThrowPieces(PlaceBrokenCopy(GetWorld(), *broken, position, t.Rotation(), scale), kPlankForce, 0.5f, 0);
  }
  // A crate stacked on this one (up to twice its height above) would hang in the air.
  WakeBodiesAbove(GetWorld(), position, std::max(size.x, size.z), 2 * size.y);
  GetWorld().Destroy(Object());
  return true;
}

void Crate::OnEnable() {
  EventManager::StartListening(Events::OnExplosiveExploded, this, &Crate::OnExplosiveExploded);
}

void Crate::OnDisable() {
  EventManager::StopListening(Events::OnExplosiveExploded, this, &Crate::OnExplosiveExploded);
}

void Crate::OnExplosiveExploded(const EventPayload& data) {
  const auto* blast = std::any_cast<ExplosiveDetails>(&data);
  if (blast && BlastReaches(*blast, GetTransform().Position())) HandleDestroy();
}

}  // namespace ql
