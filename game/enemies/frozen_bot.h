// FrozenBot: the shattered-ice figure a frozen bot leaves when it is broken. Its pieces fly
// apart and the figure is gone ten seconds later.
#pragma once

#include "engine/core/world.h"

namespace ql {

class FrozenBot : public Component {
 public:
  void HandleBreak();
};

}  // namespace ql
