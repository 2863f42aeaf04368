/*
 * Runs the common death first, then splits the vehicle into separate pieces if it is marked for
 * that.
 */
#include "game/enemies/states/bot_in_bike_dead.h"

#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigid_body.h"
#include "game/enemies/bot.h"
#include "game/enemies/bot_bike.h"

namespace ql {

namespace {
constexpr float kPieceMass = 10;
}

void BotInBikeDead::OnStateEnter() {
  BotDead::OnStateEnter();
  BotBike* bike = bot.GetBotBike();
  SceneObject* vehicle = bike ? bike->bike.Get() : nullptr;
  if (!vehicle || !bike->shouldDismantle) return;
  for (MeshCollider* collider : vehicle->GetAllInChildren<MeshCollider>(true)) {
    // Convex before the body is added, since moving bodies generally cannot use concave mesh
    // shapes.
    collider->SetConvex(true);
    SceneObject& piece = collider->Object();
    // A piece that already has a body keeps it and its mass.
    if (!piece.Get<RigidBody>()) piece.AddComponent<RigidBody>().SetMass(kPieceMass);
  }
}

}  // namespace ql
