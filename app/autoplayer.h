// The built-in player for automated runs: taps the screen's centre a second after the game
// scene loads, which starts the run, and presses the buttons that lead on (a checkpoint's
// and the end screens' continue and retry) once they show. Aiming at bots builds on this.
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
  // Presses a button that leads on when one shows; true while such a tap is under way.
  bool PressButtonsThatLeadOn(InputService& input);
  World& world_;
  CallbackKey sceneKey_;
  double sceneStart_ = -1;
  int phase_ = 0;  // 0 waiting, 1 down sent, 2 done for this scene
  double nextButtonLook_ = 0;
  bool buttonDown_ = false;
  Vec2 buttonAt_{0};
};

}  // namespace ql
