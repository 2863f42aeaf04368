// BotKill (KillWithFinalShot): the ragdoll goes limp and dies; once the ragdoll reports that
// dying is over, the next physics step throws the part that took the final hit and the bot
// is dead.
#pragma once

#include "game/enemies/i_bot_state.h"
#include "game/hero/arrow.h"

namespace ql {

class RigidBody;

class BotKill : public IBotState {
 public:
  using IBotState::IBotState;
  void OnStateEnter() override;
  void OnFixedUpdate() override;

  bool IsBotDeadNow() const { return IsBotDead; }
  // The final throw given to the killing part, as a velocity change, for the bot's bump
  // direction and the type of the last arrow. A head kill draws from the world's random.
  virtual Vec3 FinalThrow(const RigidBody& part, const Vec3& bump, Arrow::Type arrow);

 protected:
  Ref<RigidBody> killingRB;
  bool IsBotDead = false;
  Arrow::Type arrowType = Arrow::Type::Default;
};

}  // namespace ql
