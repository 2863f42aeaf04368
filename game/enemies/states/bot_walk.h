// BotWalk (Walking): walks straight to the bot's move-to point (once in its life), then
// forward while turning toward the hero at up to 100 degrees a second.
#pragma once

#include "game/enemies/i_bot_state.h"

namespace ql {

class BotWalk : public IBotState {
 public:
  using IBotState::IBotState;
  void OnStateEnter() override;
  void OnUpdate(float deltaTime) override;

  bool HasTravelledToMoveToPosition() const { return hasTravelledToMoveToPosition; }

 protected:
  virtual const char* WalkTrigger() const;

  float walkSpeed = 0;
  Vec3 moveToPosition{0};
  bool hasTravelledToMoveToPosition = false;
};

}  // namespace ql
