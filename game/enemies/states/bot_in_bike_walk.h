// BotInBikeWalk (Walking of a bot riding a vehicle): walks as any bot, crouched on the seat.
#pragma once

#include "game/enemies/states/bot_walk.h"

namespace ql {

class BotInBikeWalk : public BotWalk {
 public:
  using BotWalk::BotWalk;

 protected:
  const char* WalkTrigger() const override { return "Crouch"; }
};

}  // namespace ql
