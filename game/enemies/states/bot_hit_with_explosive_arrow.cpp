/*
 * Kills on enter and re-enter alike, without consulting the hit counts.
 */
#include "game/enemies/states/bot_hit_with_explosive_arrow.h"

#include "game/enemies/bot.h"
#include "game/hero/time_manager.h"

namespace ql {

void BotHitWithExplosiveArrow::OnStateEnter() {
  IBotState::OnStateEnter();
  Kill();
}

void BotHitWithExplosiveArrow::OnStateReEnter() {
  IBotState::OnStateReEnter();
  Kill();
}

void BotHitWithExplosiveArrow::Kill() {
  if (TimeManager* slowMotion = TimeManager::Instance()) {
    slowMotion->SlowTimeFor(TimeManagerUsecase::KillShot);
  }
  // The full direction, where an ordinary arrow stores half of it, so the final throw carries more
  // sideways speed.
  bot.SetBumpDirection(HeroDirection());
  bot.ChangeState(BotState::KillWithFinalShot);
}

}  // namespace ql
