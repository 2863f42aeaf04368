// SplashFade: the start-up scene's splash; loads the game scene after a short wait.
#pragma once

#include "engine/core/world.h"
#include "game/runtime/constants.h"

namespace ql {

class SplashFade : public Component {
 public:
  float SPLASH_SCREEN_LOAD_TIME = 0.5f;

  void Start() override { StartRoutine(LoadGame()); }
  static void DeclareFields(FieldList<SplashFade>& f) {
    f.Add("SPLASH_SCREEN_LOAD_TIME", &SplashFade::SPLASH_SCREEN_LOAD_TIME).Range(0, 60);
  }

 private:
  Routine LoadGame() {
    co_await WaitSeconds(SPLASH_SCREEN_LOAD_TIME);
    GetWorld().LoadScene(GameScenes::Game);
  }
};

}  // namespace ql
