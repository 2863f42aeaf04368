// Whether a character can be neither seen nor touched this frame: farther than the ragdoll
// wake distance from the hero, and out of everything the main camera may show (its view,
// widened for a camera that turns within a frame, and short of where the fog hides all).
// Characters for which it holds may stop posing (Puppet::SetCulled).
//
// Guarantees: false whenever it cannot tell (no hero, no main camera).
// Cost: a few dozen flops and two service lookups.
#pragma once

#include "engine/core/math.h"

namespace ql {

class SceneObject;
class World;

// Hero distance under which a kinematic ragdoll turns active (and never stops posing).
inline constexpr float kRagdollWakeDistance = 200;

// `root`: where the character stands (measured from the hero); `centre`: the middle of its
// body (tested against the view, with room for the tallest character, its props and shadow).
bool OutOfSight(World& world, const SceneObject* hero, const Vec3& root, const Vec3& centre);

}  // namespace ql
