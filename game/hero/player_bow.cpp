/*
 * Climbs from a touched collider tagged "Puppet" to the bot above it and ends the level if that
 * bot is still active.
 */
#include "game/hero/player_bow.h"

#include "engine/physics/collider.h"
#include "game/enemies/bot.h"
#include "game/flow/game_controller.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"

namespace ql {

void PlayerBow::OnTriggerEnter(Collider& other) {
  if (!other.Object().HasTag("Puppet")) return;
  const Bot* bot = other.Object().GetInParents<Bot>();
  if (!bot || IsGameOverEventSent) return;
  const BotState state = bot->GetBotState();
  if (state == BotState::ForcedIdle || state == BotState::Dead) return;
  // Set before the calls below, so a further contact raised while they run stops at the check
  // above.
  IsGameOverEventSent = true;
  if (GameController* controller = GameController::Instance()) controller->GameComplete(false);
  EventManager::TriggerEvent(Events::OnGameOver, false);
}

}  // namespace ql
