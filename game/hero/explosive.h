// Explosive: a placed bomb or a gun bot's bullet bomb. On its first frame it announces itself
// (the hero keeps an eye on it) and a bullet bomb is sent flying at the hero. Once it comes
// within kOutOfSightDepth of the hero along the path's depth it is reported out of sight,
// once. It goes off once, when an arrow hits it: it announces the blast (its position, its
// reach and itself) and removes itself.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/world.h"
#include "game/hero/explosive_details.h"

namespace ql {

class Explosive : public Component {
 public:
  enum class Type : std::int32_t { BulletBomb = 0, Bomb = 1 };

  // The speed a bullet bomb is given toward the hero, and how near ahead of him (along z) an
  // explosive passes out of his sight.
  static constexpr float kBulletBombSpeed = 20;
  static constexpr float kOutOfSightDepth = 40;

  // Authored
  Ref<SceneObject> particleOnExplosion;
  Vec3 particleOffset{0};
  float impactRange = 0;
  Type type = Type::Bomb;
  // Run-time
  Ref<SceneObject> player;

  bool IsExplosiveExploded() const { return isExplosiveExploded; }
  bool OutOfSight() const { return outOfSight; }

  void Start() override;
  void LateUpdate() override;

  // Called by an arrow entering a collider tagged "Explosive"; later calls do nothing.
  void HandleExplosion();

  static void DeclareFields(FieldList<Explosive>& f);

 private:
  ExplosiveDetails Details() const;

  bool isExplosiveExploded = false;
  bool outOfSight = false;
};

template <>
struct EnumNames<Explosive::Type> {
  static constexpr std::pair<Explosive::Type, const char*> kEntries[] = {
      {Explosive::Type::BulletBomb, "BulletBomb"}, {Explosive::Type::Bomb, "Bomb"}};
};

}  // namespace ql
