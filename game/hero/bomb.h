// Bomb: a placed bomb set off by authored data (an animation event or a button calls
// "Explode"); no game code calls it. Exploding shows its explosion 5 units above it, hides
// its own mesh and plays its sound object. It never moves by itself.
#pragma once

#include "engine/core/world.h"

namespace ql {

class RigidBody;

class Bomb : public Component {
 public:
  static constexpr float kParticleLift = 5;

  // Authored
  Ref<SceneObject> explosionParticle;
  Ref<SceneObject> audioObj;  // an object with an audio source

  RigidBody* BombBody() const { return bombRB.Get(); }
  bool HasExploded() const { return exploded_; }

  void Start() override;
  // Once; later calls do nothing.
  void Explode();
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>&) override;

  static void DeclareFields(FieldList<Bomb>& f) {
    f.Add("explosionParticle", &Bomb::explosionParticle).Add("audioObj", &Bomb::audioObj);
  }

 private:
  Ref<RigidBody> bombRB;
  bool exploded_ = false;
};

// BulletBomb: marks a gun bot's bomb (its flight and blast are the Explosive's); it names
// the blast effect and the hero it flies at for the data, and does nothing itself.
class BulletBomb : public Component {
 public:
  Ref<SceneObject> blastParticle;
  Ref<SceneObject> player;

  static void DeclareFields(FieldList<BulletBomb>& f) {
    f.Add("blastParticle", &BulletBomb::blastParticle).Add("player", &BulletBomb::player);
  }
};

}  // namespace ql
