// Explosive: a placed bomb or a gun bot's bullet bomb. It goes off once, when an arrow hits
// it: it announces the blast (its position, its reach and itself) and removes itself.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/world.h"
#include "game/hero/explosive_details.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"

namespace ql {

class Explosive : public Component {
 public:
  enum class Type : std::int32_t { BulletBomb = 0, Bomb = 1 };

  // Authored
  Ref<SceneObject> particleOnExplosion;
  Vec3 particleOffset{0};
  float impactRange = 0;
  Type type = Type::Bomb;

  bool IsExplosiveExploded() const { return isExplosiveExploded; }

  // Called by an arrow entering a collider tagged "Explosive"; later calls do nothing.
  void HandleExplosion() {
    if (isExplosiveExploded) return;
    isExplosiveExploded = true;
    const Vec3 position = GetTransform().Position();
    ExplosiveDetails details{position, impactRange, Ref<Component>(this)};
    EventManager::TriggerEvent(Events::OnExplosiveExploded, details);
    if (const SceneObject* effect = particleOnExplosion.Get())
      GetWorld().Instantiate(*effect, position + particleOffset, effect->GetTransform().Rotation());
    GetWorld().Destroy(Object());
  }

  static void DeclareFields(FieldList<Explosive>& f);

 private:
  bool isExplosiveExploded = false;
};

template <>
struct EnumNames<Explosive::Type> {
  static constexpr std::pair<Explosive::Type, const char*> kEntries[] = {
      {Explosive::Type::BulletBomb, "BulletBomb"}, {Explosive::Type::Bomb, "Bomb"}};
};

inline void Explosive::DeclareFields(FieldList<Explosive>& f) {
  f.Add("particleOnExplosion", &Explosive::particleOnExplosion)
      .Add("particleOffset", &Explosive::particleOffset)
      .Range(-10000, 10000)
      .Add("impactRange", &Explosive::impactRange)
      .Range(0, 10000)
      .Add("type", &Explosive::type);
}

}  // namespace ql
