// BotGun: the gun of the bot that shoots bombs. Each "Shoot" animation's event fires one
// bomb from the muzzle, but only while the bot stands (pin weight above 0.8) and its hip is
// above startingY: a knocked or falling gunner does not fire.
#pragma once

#include "engine/core/world.h"

namespace ql {

class Bot;

class BotGun : public Component {
 public:
  Ref<SceneObject> bulletBombTemplate;
  Vec3 bombOffset{0};
  // The muzzle.
  Ref<SceneObject> gun;
  float startingY = 10;

  // Called by the animation event through BotAnim; returns the bomb it made, if any.
  SceneObject* Shoot();

  void Start() override;
  static void DeclareFields(FieldList<BotGun>& f) {
    f.Add("bulletBombTemplate", &BotGun::bulletBombTemplate)
        .Add("bombOffset", &BotGun::bombOffset)
        .Range(-10000, 10000)
        .Add("gun", &BotGun::gun)
        .Add("startingY", &BotGun::startingY)
        .Range(-10000, 10000);
  }

 private:
  Ref<Bot> bot;
};

}  // namespace ql
