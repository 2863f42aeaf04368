// Registers the debug tools' components and data assets with the type registry.
#pragma once

namespace ql {

void RegisterDebugTypes();

}  // namespace ql
