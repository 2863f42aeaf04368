// BotAnim: sits on the gun bot's animated child and passes the "Shoot" animation event to
// the BotGun on its parent.
#pragma once

#include <string_view>

#include "engine/anim/animation_state_machine.h"
#include "game/enemies/bot_gun.h"

namespace ql {

class BotAnim : public Component, public AnimationEventReceiver {
 public:
  void Start() override {
    const Transform* parent = GetTransform().Parent();
    botGun = parent ? parent->Object().Get<BotGun>() : nullptr;
  }
  void Shoot() {
    if (BotGun* g = botGun.Get()) g->Shoot();
  }
  bool OnAnimationEvent(std::string_view operation) override {
    if (operation != "Shoot") return false;
    Shoot();
    return true;
  }

 private:
  Ref<BotGun> botGun;
};

}  // namespace ql
