// BotExplosionHit (HitWithExplosion): caught by a blast. It hands over to the kill state at
// once, throwing the bot away from the blast; its own back-off only runs when the kill was
// already recorded, so that the request re-entered this state instead.
#pragma once

#include "game/enemies/states/bot_hit.h"

namespace ql {

class BotExplosionHit : public BotHit {
 public:
  using BotHit::BotHit;
  void OnStateEnter() override;
  void OnStateReEnter() override;
  void OnUpdate(float deltaTime) override;

 private:
  Vec3 bumpDirection{0};
};

}  // namespace ql
