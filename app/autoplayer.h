// The built-in player for automated runs: taps the screen's centre a second after the game
// scene loads, which starts the run. Aiming at bots builds on this.
#pragma once

#include "engine/core/world.h"
#include "engine/input/input_service.h"

namespace ql {

class AutoPlayer : public WorldService {
 public:
  explicit AutoPlayer(World& world);
  ~AutoPlayer() override;
  void OnFrameBegin(World& world) override;

 private:
  void OnSceneLoaded(int index);
  World& world_;
  CallbackKey sceneKey_;
  double sceneStart_ = -1;
  int phase_ = 0;  // 0 waiting, 1 down sent, 2 done for this scene
};

}  // namespace ql
