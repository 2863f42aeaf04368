/*
 * Throws a body whose head was hit along the bump with 0.7 added upward, scaled by 400; other
 * parts go to BotKill.
 */
#include "game/enemies/states/holding_hostage_kill.h"

#include "engine/physics/rigid_body.h"
#include "game/enemies/bot.h"

namespace ql {

Vec3 HoldingHostageKill::FinalThrow(const RigidBody& part, const Vec3& b, Arrow::Type arrow) {
  if (Bot::IsBodyPart(part.Object().Name(), "Head")) return (b + Vec3(0, 0.7f, 0)) * 400.0f;
  return BotKill::FinalThrow(part, b, arrow);
}

}  // namespace ql
