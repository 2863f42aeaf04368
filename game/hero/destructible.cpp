/*
 * Shatters a pane once, by a direct call or by a blast that reaches it, and until then tells bots
 * that run into it that their way is blocked. Both contact callbacks feed Blocked, which records
 * the bots it has told in botsSentEvent; HandleDestroy later uses that list to release them.
 */
#include "game/hero/destructible.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "game/enemies/bot.h"
#include "game/hero/prop_effects.h"
#include "game/runtime/events.h"

namespace ql {

void Destructible::DeclareFields(FieldList<Destructible>& f) {
  f.Add("assembledObject", &Destructible::assembledObject)
      .Add("assembledObjectScale", &Destructible::assembledObjectScale)
      .Range(0, 1000)
      .Add("destructibleType", &Destructible::destructibleType);
}

void Destructible::OnEnable() {
  EventManager::StartListening(Events::OnExplosiveExploded, this,
                               &Destructible::OnExplosiveExploded);
}

void Destructible::OnDisable() {
  EventManager::StopListening(Events::OnExplosiveExploded, this,
                              &Destructible::OnExplosiveExploded);
}

void Destructible::Start() {
  botsSentEvent.clear();
}

void Destructible::OnCollisionEnter(const Collision& collision) {
  if (collision.object) Blocked(*collision.object);
}

void Destructible::OnTriggerEnter(Collider& other) {
  Blocked(other.Object());
}

// The touching object may be one tagged part of a bot, so the bot is looked up through the
// parents. A bot touching with several parts, or again later, is told only once.
void Destructible::Blocked(SceneObject& other) {
  if (destructibleType != Type::Glass || isDestructionDone || !other.HasTag("Puppet")) return;
  Bot* bot = other.GetInParents<Bot>();
  if (!bot) return;
  if (std::find(botsSentEvent.begin(), botsSentEvent.end(), bot) != botsSentEvent.end()) return;
  botsSentEvent.emplace_back(bot);
  bot->HitBlockingDestructible();
}

// Returns true only for the call that shatters the pane. The flag is set before the event goes
// out, so a listener calling back in gets false.
bool Destructible::HandleDestroy() {
  if (isDestructionDone) return false;
  isDestructionDone = true;
  const Transform& t = GetTransform();
  const Vec3 position = t.Position();
  PlayPropSound(Audios::GlassBreak);
  EventManager::TriggerEvent(Events::OnDestructibleDestroyed, position);
  if (const SceneObject* broken = assembledObject.Get()) {
    // The scales multiply per component: an authored (2, 2, 2) on a pane scaled (1, 3, 1) gives
    // (2, 6, 2).
    SceneObject& copy = PlaceBrokenCopy(GetWorld(), *broken, position, t.Rotation(), assembledObjectScale * t.LossyScale());
    ThrowPieces(copy, kShardForce, kShardSpreadX, kShardSeconds);
    // The frame of the copy goes with its last shard.
    GetWorld().Destroy(copy, kShardSeconds);
  }
  // Without this the bots would stay marked as blocked by a pane that is gone.
  for (const Ref<Bot>& held : botsSentEvent)
    if (Bot* bot = held.Get()) bot->ClearHasHitBlockingDestructible();
  botsSentEvent.clear();
  GetWorld().Destroy(Object());
  return true;
}

void Destructible::OnExplosiveExploded(const EventPayload& data) {
  const auto* blast = std::any_cast<ExplosiveDetails>(&data);
  if (blast && BlastReaches(*blast, GetTransform().Position())) HandleDestroy();
}

}  // namespace ql
