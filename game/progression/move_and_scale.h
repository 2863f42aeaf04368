// MoveAndScale: a marker kept so that authored objects carrying it load; it has no behaviour.
#pragma once

#include "engine/core/world.h"

namespace ql {

class MoveAndScale : public Component {
 public:
  static void DeclareFields(FieldList<MoveAndScale>&) {}
};

}  // namespace ql
