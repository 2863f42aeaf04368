// Destructible: a glass pane that an arrow shatters and flies through. Shattering happens
// once: it announces the pane's position and removes the pane.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/world.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"

namespace ql {

class Destructible : public Component {
 public:
  enum class Type : std::int32_t { Glass = 0 };

  // Authored: the broken pane and its scale.
  Ref<SceneObject> assembledObject;
  Vec3 assembledObjectScale{1};
  Type destructibleType = Type::Glass;

  bool IsDestructionDone() const { return isDestructionDone; }

  // Called by an arrow entering a collider tagged "Destructible"; later calls do nothing.
  void HandleDestroy() {
    if (isDestructionDone) return;
    isDestructionDone = true;
    const Vec3 position = GetTransform().Position();
    EventManager::TriggerEvent(Events::OnDestructibleDestroyed, position);
    if (const SceneObject* broken = assembledObject.Get()) {
      SceneObject& copy =
          GetWorld().Instantiate(*broken, position, broken->GetTransform().Rotation());
      copy.GetTransform().SetLocalScale(assembledObjectScale);
    }
    GetWorld().Destroy(Object());
  }

  static void DeclareFields(FieldList<Destructible>& f);

 private:
  bool isDestructionDone = false;
};

template <>
struct EnumNames<Destructible::Type> {
  static constexpr std::pair<Destructible::Type, const char*> kEntries[] = {
      {Destructible::Type::Glass, "Glass"}};
};

inline void Destructible::DeclareFields(FieldList<Destructible>& f) {
  f.Add("assembledObject", &Destructible::assembledObject)
      .Add("assembledObjectScale", &Destructible::assembledObjectScale)
      .Range(0, 1000)
      .Add("destructibleType", &Destructible::destructibleType);
}

}  // namespace ql
