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

 protected:
  // The final throw, as a velocity change of the killing part.
  virtual Vec3 FinalThrow(const RigidBody& part, const Vec3& bump);

  Ref<RigidBody> killingRB;
  bool IsBotDead = false;
  Arrow::Type arrowType = Arrow::Type::Default;
};

}  // namespace ql
