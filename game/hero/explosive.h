// Explosive: a placed bomb or a gun bot's bullet bomb. On its first frame it announces itself
// (the hero keeps an eye on it) and a bullet bomb is sent flying at the hero. Once it comes
// within kOutOfSightDepth of the hero along the path's depth it is reported out of sight,
// once. It goes off once, when an arrow hits it or another blast reaches it (a moment later,
// so a row of barrels goes off as a chain): it announces the blast (its position, its reach
// and itself), places its explosion (fire and smoke, and any debris in it, thrown and gone
// after kDebrisSeconds) and removes itself.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/world.h"
#include "game/hero/explosive_details.h"
#include "game/runtime/event_manager.h"

namespace ql {

class Explosive : public Component {
 public:
  enum class Type : std::int32_t { BulletBomb = 0, Bomb = 1 };

  // The speed a bullet bomb is given toward the hero, and how near ahead of him (along z) an
  // explosive passes out of his sight.
  static constexpr float kBulletBombSpeed = 20;
  static constexpr float kOutOfSightDepth = 40;
  // How long a blast's debris lies about, and how late a blast sets off another explosive.
  static constexpr float kDebrisSeconds = 10;
  static constexpr float kDebrisForce = 6000;
  static constexpr float kChainDelay = 0.15f;

  // Authored
  Ref<SceneObject> particleOnExplosion;
  Vec3 particleOffset{0};
  float impactRange = 0;
  Type type = Type::Bomb;
  // Run-time
  Ref<SceneObject> player;

  bool IsExplosiveExploded() const { return isExplosiveExploded; }
  bool OutOfSight() const { return outOfSight; }

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void LateUpdate() override;

  // Called by an arrow entering a collider tagged "Explosive"; later calls do nothing. True
  // when this call set it off.
  bool HandleExplosion();

  static void DeclareFields(FieldList<Explosive>& f);

 private:
  ExplosiveDetails Details() const;
  void OnExplosiveExploded(const EventPayload& data);

  bool isExplosiveExploded = false;
  bool outOfSight = false;
  bool chainPending = false;
};

template <>
struct EnumNames<Explosive::Type> {
  static constexpr std::pair<Explosive::Type, const char*> kEntries[] = {
      {Explosive::Type::BulletBomb, "BulletBomb"}, {Explosive::Type::Bomb, "Bomb"}};
};

}  // namespace ql
