// Level map: the built level drawn from above for level designers. The path runs up the
// picture from the start at the bottom; decks and ramps are shaded by height over the blue
// sea, scenery and props are coloured by kind, bots are lettered by type, hostages, the
// checkpoints and the finish are marked, section names stand in the left margin between the
// joints (magenta), and whatever the level checks found is ringed in red and listed.
// Costs: drawn on the CPU (a few milliseconds per level); one picture is a few MB in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/level_checks.h"

namespace ql {
class World;

struct MapImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // top row first
};

// title: the first line over the map (level number, cohort).
MapImage DrawLevelMap(World& world, const std::string& title,
                      const std::vector<LevelFault>& faults);

// The map shrunk to the given height, with its caption under it.
MapImage Thumbnail(const MapImage& map, int height, const std::string& caption);

// Thumbnails side by side, `columns` to a row.
MapImage ContactSheet(const std::vector<MapImage>& thumbnails, int columns);

}  // namespace ql
