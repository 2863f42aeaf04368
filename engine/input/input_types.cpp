#include "engine/input/input_types.h"

namespace ql {

void RegisterInputTypes() {}

}  // namespace ql
