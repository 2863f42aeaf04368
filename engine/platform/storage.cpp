#include "engine/platform/storage.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace ql::platform {

void PersistStorage() {
#if defined(__EMSCRIPTEN__)
  // The page (app/web/index.html) mounts the profile and keeps writes in order: a sync
  // asked for while one runs starts when it ends.
  EM_ASM({
    if (Module.quiverlinePersist) Module.quiverlinePersist();
  });
#endif
}

}  // namespace ql::platform
