#include "game/enemies/states/bot_hit_with_explosive_arrow.h"

#include "game/enemies/bot.h"
#include "game/enemies/bot_feedback.h"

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
  SlowTimeForKillShot();
  bot.SetBumpDirection(HeroDirection());
  bot.ChangeState(BotState::KillWithFinalShot);
}

}  // namespace ql
