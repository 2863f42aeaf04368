#include "app/register_types.h"

#include "engine/assets/asset_library.h"
#include "engine/core/scene_timer.h"

namespace ql {

void RegisterAllTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterCoreTypes();
  TypeRegistry::RegisterAsset<SceneList>("SceneList");
}

}  // namespace ql
