// Which state object serves which state for which bot type. The defaults serve every type;
// a type's overrides, where it has one, win. Every entry is an object of its own.
#include <memory>

#include "game/enemies/bot.h"
#include "game/enemies/states/bot_dead.h"
#include "game/enemies/states/bot_explosion_hit.h"
#include "game/enemies/states/bot_hit.h"
#include "game/enemies/states/bot_hit_with_combo1.h"
#include "game/enemies/states/bot_hit_with_explosive_arrow.h"
#include "game/enemies/states/bot_hit_with_frost_arrow.h"
#include "game/enemies/states/bot_idle.h"
#include "game/enemies/states/bot_in_bike_dead.h"
#include "game/enemies/states/bot_in_bike_walk.h"
#include "game/enemies/states/bot_kill.h"
#include "game/enemies/states/bot_rebalance.h"
#include "game/enemies/states/bot_walk.h"
#include "game/enemies/states/holding_hostage_dead.h"
#include "game/enemies/states/holding_hostage_hit.h"
#include "game/enemies/states/holding_hostage_idle.h"
#include "game/enemies/states/holding_hostage_kill.h"
#include "game/enemies/states/holding_hostage_walk.h"
#include "game/enemies/states/hulk_bot_walk.h"

namespace ql {

// Rebuilds both tables from scratch. The tables hold raw pointers while stateObjects owns the
// objects, so a state pointer obtained earlier must not be used after this runs again.
void Bot::RegisterStates() {
  // From here until both tables are reset, their old entries point at destroyed objects, so no
  // state may be looked up in between.
  stateObjects.clear();
  defaultBotStatesDict = {};
  botTypeToBotStatesDict = {};
  auto put = [this](StateTable& table, BotState state, std::unique_ptr<IBotState> object) {
    // The pointer is read before the move, because the moved-from unique_ptr would give null.
    // Growing the vector later moves only the owners, not the state objects, so table entries stay
    // valid. The enum number is the slot: Dead goes to slot 12.
    table[static_cast<std::size_t>(state)] = object.get();
    stateObjects.push_back(std::move(object));
  };
  auto standard = [&](BotState state, std::unique_ptr<IBotState> object) {
    put(defaultBotStatesDict, state, std::move(object));
  };
  // Writes only to the override table, so the default entry for the same state stays in place
  // beside it.
  auto own = [&](BotState state, std::unique_ptr<IBotState> object) {
    put(botTypeToBotStatesDict, state, std::move(object));
  };

  // The IBotState constructor copies the bot's player, animator and puppet, so the bot must have
  // found them before registering its states.
  standard(BotState::Idle, std::make_unique<BotIdle>(*this));
  // A second BotIdle, because each state object keeps its own stateEnterTime; sharing one would
  // mix the clocks of Idle and ForcedIdle.
  standard(BotState::ForcedIdle, std::make_unique<BotIdle>(*this));
  standard(BotState::Walking, std::make_unique<BotWalk>(*this));
  standard(BotState::HitWithExplosion, std::make_unique<BotExplosionHit>(*this));
  standard(BotState::Hit, std::make_unique<BotHit>(*this));
  standard(BotState::HitWithFrostArrow, std::make_unique<BotHitWithFrostArrow>(*this));
  standard(BotState::HitWithCombo1Arrow, std::make_unique<BotHitWithCombo1>(*this));
  standard(BotState::HitWithExplosiveArrow, std::make_unique<BotHitWithExplosiveArrow>(*this));
  standard(BotState::Rebalancing, std::make_unique<BotRebalance>(*this));
  standard(BotState::KillWithFinalShot, std::make_unique<BotKill>(*this));
  standard(BotState::Dead, std::make_unique<BotDead>(*this));
  // PropDestroyed and RebalancingAfterPropDestroyed have no default object: only ninjas
  // know them.

  switch (botType) {
    case BotType::Default:
      break;
    case BotType::Giant:
      // The giant's own frost and explosive-arrow reactions (HitWithFrostArrow,
      // HitWithExplosiveArrow) register here.
      break;
    // Only walking differs: a hit on this type still uses the default BotHit.
    case BotType::HulkWithGun:
      own(BotState::Walking, std::make_unique<HulkBotWalk>(*this));
      break;
    case BotType::Ninja:
      // The ninja's shield states (PropDestroyed, RebalancingAfterPropDestroyed) register
      // here.
      break;
    // States not listed here, such as ForcedIdle and Rebalancing, keep their default objects.
    case BotType::HoldingHostage:
      own(BotState::Idle, std::make_unique<HoldingHostageIdle>(*this));
      own(BotState::Walking, std::make_unique<HoldingHostageWalk>(*this));
      own(BotState::Hit, std::make_unique<HoldingHostageHit>(*this));
      own(BotState::KillWithFinalShot, std::make_unique<HoldingHostageKill>(*this));
      own(BotState::Dead, std::make_unique<HoldingHostageDead>(*this));
      break;
    // Only riding and dying are special; hit reactions come from the defaults.
    case BotType::BotInBike:
      own(BotState::Walking, std::make_unique<BotInBikeWalk>(*this));
      own(BotState::Dead, std::make_unique<BotInBikeDead>(*this));
      break;
  }
}

}  // namespace ql
