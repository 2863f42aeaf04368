// PlayerBow: the trigger volume on the player. The first live bot whose body reaches it loses
// the level, once: it completes the game as lost and raises "OnGameOver" with false. Bots
// that are forced idle or dead touch it harmlessly.
#pragma once

#include "engine/core/world.h"

namespace ql {

class PlayerBow : public Component {
 public:
  bool IsGameOverEventSent = false;

  void OnTriggerEnter(Collider& other) override;
};

}  // namespace ql
