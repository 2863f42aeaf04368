// PROVISIONAL: the slow motion and sounds a bot asks for, until their services land.
#pragma once

namespace ql {
void SlowTimeForKillShot();
void PlayFrostCharacterBreakSound();
}  // namespace ql
