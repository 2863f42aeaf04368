/*
 * Defines the two feedback calls with empty bodies: calling them changes nothing.
 */
#include "game/enemies/bot_feedback.h"

namespace ql {
void SlowTimeForKillShot() {}
void PlayFrostCharacterBreakSound() {}
}  // namespace ql
