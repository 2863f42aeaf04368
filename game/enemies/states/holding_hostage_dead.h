// HoldingHostageDead (Dead of a bot holding a hostage): dies as BotDead, then releases the
// hostage it spawned.
#pragma once

#include "engine/core/ref.h"
#include "game/enemies/states/bot_dead.h"

namespace ql {

class Hostage;

class HoldingHostageDead : public BotDead {
 public:
  explicit HoldingHostageDead(Bot& owner);
  void OnStateEnter() override;

 protected:
  Ref<Hostage> hostage;
};

}  // namespace ql
