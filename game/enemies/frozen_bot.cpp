/*
 * Scatters the pieces of a broken figure, then schedules the whole figure's removal.
 */
#include "game/enemies/frozen_bot.h"

#include "engine/physics/rigid_body.h"

namespace ql {

namespace {
constexpr float kBreakForce = 10000;
constexpr float kLifetime = 10;
}  // namespace

void FrozenBot::HandleBreak() {
  Random& rng = GetWorld().Rng();
  for (RigidBody* piece : Object().GetAllInChildren<RigidBody>(true)) {
    // Drawn per piece; after scaling, x is within 10000 either way, y is 0 to 5000 and z 0 to
    // 10000.
    const Vec3 force(rng.Range(-1.0f, 1.0f), rng.Range(0.0f, 0.5f), rng.Range(0.0f, 1.0f));
    piece->AddForce(force * kBreakForce, ForceMode::Force);
  }
  GetWorld().Destroy(Object(), kLifetime);
}

}  // namespace ql
