// The payload of the explosive events: where the explosive is, how far it reaches, and the
// explosive component itself.
#pragma once

#include "engine/core/world.h"

namespace ql {

struct ExplosiveDetails {
  Vec3 position{0};
  float impactRange = 0;
  Ref<Component> reference;
};

}  // namespace ql
