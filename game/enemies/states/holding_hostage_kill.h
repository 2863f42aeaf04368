// HoldingHostageKill (KillWithFinalShot of a bot holding a hostage): as BotKill, but a head
// kill is always thrown up and back, never dropped.
#pragma once

#include "game/enemies/states/bot_kill.h"

namespace ql {

class HoldingHostageKill : public BotKill {
 public:
  using BotKill::BotKill;
  Vec3 FinalThrow(const RigidBody& part, const Vec3& bump, Arrow::Type arrow) override;
};

}  // namespace ql
