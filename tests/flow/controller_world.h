// A world for the game controller's tests: the shared game world (preferences in a temporary
// folder, simulated publisher services, the controller) whose game scene holds the event bus
// and the hero.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/game_world.h"

namespace ql::test {

struct ControllerWorld : ::testing::Test, GameWorld {
  ControllerWorld() : GameWorld("flow") {}

  // Builds the world and the controller; the game scene puts the hero at heroAt.
  void Open(Vec3 heroAt) {
    OpenWorld([heroAt](World& w) {
      SceneObject& hero = w.CreateObject("Hero");
      hero.SetTag("Player");
      hero.GetTransform().SetPosition(heroAt);
      hero.AddComponent<Hero>();
    });
  }
};

}  // namespace ql::test
