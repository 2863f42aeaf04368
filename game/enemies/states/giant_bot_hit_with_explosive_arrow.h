// GiantBotHitWithExplosiveArrow (a giant's HitWithExplosiveArrow): a giant takes two
// explosive arrows. The first throws it back and it backs away from the hero, marked by the
// blast for good; the second, however long after, kills it. The count lives for the bot's
// life.
#pragma once

#include "game/enemies/i_bot_state.h"

namespace ql {

class GiantBotHitWithExplosiveArrow : public IBotState {
 public:
  explicit GiantBotHitWithExplosiveArrow(Bot& owner);
  void OnStateEnter() override;
  void OnStateReEnter() override;
  void OnUpdate(float deltaTime) override;

  int NumberOfExplosiveHits() const { return numberOfExplosiveHits; }
  bool ShouldKill() const { return shouldKill; }
  float TimeToMoveToNextState() const { return timeToMoveToNextState; }

 private:
  void React();
  void FirstHitReaction();
  void Kill();

  float timeToMoveToNextState = 5;
  int numberOfExplosiveHits = 0;
  float walkSpeed = 0;
  float impactModifier = 1;
  bool shouldKill = false;
};

}  // namespace ql
