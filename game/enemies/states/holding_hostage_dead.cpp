/*
 * Dies as any bot, then frees the hostage, which must exist before this state is made because the
 * constructor looks it up.
 */
#include "game/enemies/states/holding_hostage_dead.h"

#include "game/enemies/bot.h"
#include "game/enemies/hostage.h"

namespace ql {

HoldingHostageDead::HoldingHostageDead(Bot& owner) : BotDead(owner), hostage(owner.HeldHostage()) {}

void HoldingHostageDead::OnStateEnter() {
  BotDead::OnStateEnter();
  if (Hostage* held = hostage.Get()) held->HostageFreed();
}

}  // namespace ql
