#include "app/windowed_driver.h"

#include "engine/core/log.h"

namespace ql {

int RunWindowed(World&, const WindowedOptions&) {
  Log::Error("This build has no window support yet");
  return 1;
}

}  // namespace ql
