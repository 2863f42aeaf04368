// BotHit (Hit): an ordinary arrow. A lethal hit hands over to the kill state; any other
// knocks the hit part back and the bot backs away from the hero until the knock-back
// times out (half the part's rebalancing time), then it rebalances. Another arrow while
// recorded as Hit re-enters and knocks it back again, restarting the timeout.
#pragma once

#include "game/enemies/i_bot_state.h"

namespace ql {

struct HitConfig;
class RigidBody;

class BotHit : public IBotState {
 public:
  explicit BotHit(Bot& owner);
  void OnStateEnter() override;
  void OnStateReEnter() override;
  void OnUpdate(float deltaTime) override;

  float TimeToMoveToNextState() const { return timeToMoveToNextState; }

 protected:
  virtual void HandleHit();
  // Whether the counted hits so far kill, for a hit on the head or elsewhere.
  bool IsLethal(bool head) const;
  void ApplyKnockBack(RigidBody& part, const HitConfig* config, const Vec3& n);

  float walkSpeed = 0;
  float impactModifier = 1;
  float timeToMoveToNextState = 5;
};

}  // namespace ql
