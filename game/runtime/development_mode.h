// DevelopmentMode: present in the world when the program runs as a development build
// (quiverline --debug-menu). Debug tools that a player must never see look for it; without
// it they stay hidden.
#pragma once

#include "engine/core/world.h"

namespace ql {

class DevelopmentMode : public WorldService {
 public:
  static bool IsOn(const World& world) { return world.Service<DevelopmentMode>() != nullptr; }
};

}  // namespace ql
