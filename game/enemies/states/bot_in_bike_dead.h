// BotInBikeDead (Dead of a rider): dies as any bot; a vehicle marked to dismantle falls
// apart (its mesh colliders turn convex and each piece gets a body of its own).
#pragma once

#include "game/enemies/states/bot_dead.h"

namespace ql {

class BotInBikeDead : public BotDead {
 public:
  using BotDead::BotDead;
  void OnStateEnter() override;
};

}  // namespace ql
