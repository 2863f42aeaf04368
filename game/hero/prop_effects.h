// What breaking props share: the sound and effect services (each optional, so a bare test
// scene still breaks props), the throw given to the rigid bodies of a broken copy, and how
// far a blast reaches a prop.
#pragma once

#include "engine/core/world.h"
#include "game/hero/explosive_details.h"
#include "game/progression/audios.h"
#include "game/progression/particles.h"

namespace ql {

void PlayPropSound(Audios sound);
void PlayPropEffect(Particles effect, const Vec3& position);

// Places a copy of a broken template at a pose and scale (the intact prop's: templates are
// unit sized and the section gives the size).
SceneObject& PlaceBrokenCopy(World& world, const SceneObject& broken, const Vec3& position,
                             const Quat& rotation, const Vec3& scale);

// Gives each rigid body among the copy's descendants a force of (x, y, z) * strength, x
// uniform in [-spreadX, spreadX] and y, z in [0, 1]; with lifetime > 0 each such piece is
// destroyed after that many seconds. Returns how many pieces were thrown.
int ThrowPieces(SceneObject& copy, float strength, float spreadX, float lifetime);

// Wakes the sleeping bodies that may rest on a prop about to go, so that what stood on it
// falls instead of hanging in the air. `reach` is how far above its centre to look.
void WakeBodiesAbove(World& world, const Vec3& centre, float halfWidth, float reach);

// Whether a blast reaches a prop at this position: the inner three quarters of its range,
// the share in which it also kills a bot.
bool BlastReaches(const ExplosiveDetails& blast, const Vec3& position);

}  // namespace ql
