// The level inspector: the built level as JSON (asset, sections, bots, hostages, targets,
// path, water), for designers and tests.
#pragma once

#include <nlohmann/json.hpp>

namespace ql {
class World;

// Null when the world holds no game controller.
nlohmann::ordered_json DumpLevel(World& world);

}  // namespace ql
