// Level checks: what a player would notice in a built level, found without playing it. Run
// over the world right after the game scene has built its level (the hero still at the
// start, nothing moved):
//   - ground: every few units along the path a downward ray meets a walkable surface at the
//     height the hero runs at (no open water at a joint, no prop standing on the path);
//   - slope: the path never climbs or drops more steeply than the hero can walk;
//   - water: the water lies the rule's 15 units below the lowest point of the path, not
//     deeper, and never above any of it;
//   - anchoring: every rock, pillar, wall and prop stands in the water or rests on
//     something;
//   - sight: from the braking distance in to the stopping distance, every bot's head (and
//     every hostage's sight point, its feet) sees the hero's place on the path through the
//     hero's own sight mask.
// Costs: a few thousand ray casts for a long level (a few milliseconds in a release build).
// Does not: play the level, move anything or check what bots do once awake. (The support
// ray of a piece leaves the piece itself out by putting it on the Ignore Raycast layer for
// the length of that one ray.)
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace ql {
class World;

struct LevelFault {
  std::string check;  // ground, slope, water, anchoring, sight, level
  std::string what;   // the object or place concerned
  Vec3 at{0};
  std::string detail;

  std::string ToString() const;
};

// Every fault of the level the world's game controller has built; a world without a built
// level gives one "level" fault.
std::vector<LevelFault> CheckBuiltLevel(World& world);

// Where consecutive sections of the built level meet: the middle of the path between the
// last point of one and the first point of the next.
std::vector<Vec3> SectionJoints(World& world);

}  // namespace ql
