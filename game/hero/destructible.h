// Destructible: a glass pane that an arrow (or a blast near it) shatters and flies through.
// A walking bot that runs into it is told once and stops (HitBlockingDestructible) until the
// pane goes. Shattering happens once: the glass sound, the pane's position announced, its
// broken copy placed at assembledObjectScale (relative to the pane's own size: templates are
// unit sized and the section sizes the pane) with every shard thrown and removed after
// kShardSeconds, the bots it held released, and the pane removed.
#pragma once

#include <cstdint>
#include <vector>
#include <utility>

#include "engine/core/world.h"
#include "game/runtime/event_manager.h"

namespace ql {

class Bot;

class Destructible : public Component {
 public:
  enum class Type : std::int32_t { Glass = 0 };

  static constexpr float kShardSeconds = 10;
  static constexpr float kShardForce = 1000;
  static constexpr float kShardSpreadX = 0.2f;

  // Authored: the broken pane and its scale.
  Ref<SceneObject> assembledObject;
  Vec3 assembledObjectScale{1};
  Type destructibleType = Type::Glass;

  bool IsDestructionDone() const { return isDestructionDone; }

  // Called by an arrow entering a collider tagged "Destructible"; later calls do nothing.
  // True when this call shattered it.
  bool HandleDestroy();

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnTriggerEnter(Collider& other) override;

  static void DeclareFields(FieldList<Destructible>& f);

 private:
  void Blocked(SceneObject& other);
  void OnExplosiveExploded(const EventPayload& data);

  std::vector<Ref<Bot>> botsSentEvent;  // each bot once; a pane holds few
  bool isDestructionDone = false;
};

template <>
struct EnumNames<Destructible::Type> {
  static constexpr std::pair<Destructible::Type, const char*> kEntries[] = {
      {Destructible::Type::Glass, "Glass"}};
};

}  // namespace ql
