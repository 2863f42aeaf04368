// What an automated player sees of the interface's buttons: the screen point of a button
// that shows one of the given labels (as authored, in any language), is fully faded in, can be
// pressed and is not covered by anything else at its centre. Costs a walk over the world's buttons:
// call it a few times a second, not every frame.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace ql {

class World;

std::optional<Vec2> FindVisibleButton(World& world, const std::vector<std::string_view>& labels);

}  // namespace ql
