// The game's default sound effects, as recipes: the ten sounds gameplay asks for by name
// (Explosion, Release, Glass, ArrowShot, ArrowHit, ArrowWallHit, CrateBreak, GlassBreak,
// ChainBreak, FrostCharacterBreak) and the bow's release woosh (Woosh, of which the bow lets
// only the first tenth of a second sound, so its character is all in that tenth).
// data/audio/sounds.json is the same table as the game's SoundBank data file.
#pragma once

#include <vector>

#include "engine/audio/sound_clip.h"

namespace ql {

std::vector<SoundRecipe> DefaultSoundRecipes();
SoundBank DefaultSoundBank();

// The table as a SoundBank data file, readable by hand: each layer lists only the values
// that differ from a default layer, and floats are written in their shortest form.
Json DefaultSoundBankJson();

}  // namespace ql
