/*
 * Turns a shoot request into a bomb at the muzzle, once the owner's ragdoll and hip height pass
 * their checks. Start looks up the Bot that Shoot depends on; without it Shoot returns null.
 */
#include "game/enemies/bot_gun.h"

#include "engine/core/trace.h"
#include "engine/puppet/puppet.h"
#include "game/enemies/bot.h"

namespace ql {

namespace {
constexpr float kMinPinWeightToFire = 0.8f;
}

void BotGun::Start() {
  bot = Get<Bot>();
  // A note for whoever tunes startingY: it goes to the run's trace, not to a player's console.
  const SceneObject* hip = bot ? bot->GetHip() : nullptr;
  if (hip && Trace::Enabled())
    Trace::Record("debug", {{"message", "Bot gun hip height"}, {"value", hip->GetTransform().Position().y}});
}

SceneObject* BotGun::Shoot() {
  const Bot* owner = bot.Get();
  const SceneObject* bomb = bulletBombTemplate.Get();
  const SceneObject* muzzle = gun.Get();
  if (!owner || !bomb || !muzzle) return nullptr;
  const Puppet* puppet = owner->GetPuppet();
  const SceneObject* hip = owner->GetHip();
  // Both limits are exclusive: a pin weight of exactly 0.8, or a hip exactly at startingY, fires
  // nothing.
  if (!puppet || puppet->PinWeight() <= kMinPinWeightToFire) return nullptr;
  if (!hip || hip->GetTransform().Position().y <= startingY) return nullptr;
  return &GetWorld().Instantiate(*bomb, muzzle->GetTransform().Position() + bombOffset,
                                 bomb->GetTransform().LocalRotation());
}

}  // namespace ql
