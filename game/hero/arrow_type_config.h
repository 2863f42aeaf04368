// ArrowTypeConfig: a marker placed on authored objects; it has no fields and no behaviour.
#pragma once

#include "engine/core/world.h"

namespace ql {

class ArrowTypeConfig : public Component {};

}  // namespace ql
