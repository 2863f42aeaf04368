// PROVISIONAL stand-in until the arrow lands: only what the bot reads of an arrow.
#pragma once

#include <cstdint>

#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"

namespace ql {

class Arrow : public Component {
 public:
  enum class Type : std::int32_t { Default = 0, Frost = 1, Explosive = 2, Combo1 = 3 };
  Type arrowType = Type::Default;
  Type ArrowType() const { return arrowType; }
  RigidBody* Body() const { return Get<RigidBody>(); }
  void HandleDestroy() { GetWorld().Destroy(Object()); }
};

}  // namespace ql
