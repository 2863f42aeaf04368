// BotHitWithCombo1 (HitWithCombo1Arrow): each arrow of a three-arrow volley re-enters and
// knocks the bot back with a third of the force. A lethal one only flags the kill, which is
// requested on the next frame, so the volley's later arrows still land on a living bot.
#pragma once

#include "game/enemies/states/bot_hit.h"

namespace ql {

class BotHitWithCombo1 : public BotHit {
 public:
  using BotHit::BotHit;
  void OnStateEnter() override;
  void OnStateReEnter() override;
  void OnUpdate(float deltaTime) override;

  bool ShouldSendKillSignal() const { return shouldSendKillSignal; }

 protected:
  void HandleHit() override;

 private:
  bool shouldSendKillSignal = false;
};

}  // namespace ql
