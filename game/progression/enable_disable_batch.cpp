/*
 * Resolves the names in a call to objects below this one, then switches them all in one pass.
 */
#include "game/progression/enable_disable_batch.h"

#include "engine/core/log.h"

namespace ql {

bool EnableDisableBatch::ReceiveCall(std::string_view operation,
                                     const std::vector<std::string>& arguments) {
  const bool enable = operation == "enableBatch";
  // An unknown operation is refused before any lookup; a known one counts as handled even if no
  // name matched.
  if (!enable && operation != "disableBatch") return false;
  std::vector<Ref<SceneObject>> objects;
  objects.reserve(arguments.size());
  for (const std::string& name : arguments) {
    if (Transform* found = GetTransform().FindDeep(name)) {
      objects.emplace_back(&found->Object());
    } else {
      Log::Warning("{} on \"{}\": no object named \"{}\" below it", operation, Object().Name(),
                   name);
    }
  }
  SetAll(objects, enable);
  return true;
}

}  // namespace ql
