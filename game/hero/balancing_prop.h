// BalancingProp: a prop balanced on a bot's head, alone or in a stack. An arrow that hits it
// breaks it and flies on.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/world.h"

namespace ql {

class Arrow;

class BalancingProp : public Component {
 public:
  enum class Type : std::int32_t { Single = 0, Stack = 1 };

  // Authored
  Ref<SceneObject> brokenProp;
  Type propType = Type::Single;

  // Called by an arrow entering a collider tagged "BalancingProp" on this prop's object.
  void HandleHitByArrow(Arrow& /*arrow*/) {
    if (Object().IsDestroyed()) return;
    if (const SceneObject* broken = brokenProp.Get()) {
      const Transform& t = GetTransform();
      GetWorld().Instantiate(*broken, t.Position(), t.Rotation());
    }
    GetWorld().Destroy(Object());
  }

  static void DeclareFields(FieldList<BalancingProp>& f);
};

template <>
struct EnumNames<BalancingProp::Type> {
  static constexpr std::pair<BalancingProp::Type, const char*> kEntries[] = {
      {BalancingProp::Type::Single, "Single"}, {BalancingProp::Type::Stack, "Stack"}};
};

inline void BalancingProp::DeclareFields(FieldList<BalancingProp>& f) {
  f.Add("brokenProp", &BalancingProp::brokenProp).Add("propType", &BalancingProp::propType);
}

}  // namespace ql
