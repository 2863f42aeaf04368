/*
 * Steps a world in hundredths of a second and checks how far objects have moved along two
 * waypoints, with and without a finger held down.
 */
#include "game/flow/move_on_path.h"

#include <gtest/gtest.h>

#include "engine/input/input_service.h"
#include "engine/tween/tween_system.h"

namespace ql {
namespace {

TEST(MoveOnPath, FollowsItsWaypointsAndSlowsToAFifthWhileAFingerIsDown) {
  World world;
  InputService& input = world.AddService(std::make_unique<InputService>());
  world.AddService(std::make_unique<TweenSystem>(world));
  auto make = [&](const char* name) -> SceneObject& {
    SceneObject& o = world.CreateObject(name);
    o.SetActive(false);
    MoveOnPath& m = o.AddComponent<MoveOnPath>();
    m.wayPoints = {Vec3(0, 0, 10), Vec3(0, 0, 20)};
    m.duration = 2;
    o.SetActive(true);
    return o;
  };
  SceneObject& free = make("free");
  // Runs Start, so the hundred steps that follow are one full second of movement.
  world.Step(0.01f);  // Start
  for (int i = 0; i < 100; ++i) world.Step(0.01f);
  const float freeZ = free.GetTransform().LocalPosition().z;
  EXPECT_NEAR(freeZ, 10, 1.0f) << "half the time, half the path";

  // The path covers 20 units in 2 seconds, or 10 a second; at a fifth of that, one second ends at
  // z = 2. After the release the remaining 18 units take 1.8 seconds, well within the 300 steps.
  SceneObject& slowed = make("slowed");
  world.Step(0.01f);
  input.InjectDown(InputSource::Script, 1, {10, 10});
  for (int i = 0; i < 100; ++i) world.Step(0.01f);
  EXPECT_NEAR(slowed.GetTransform().LocalPosition().z, 2, 0.5f) << "a fifth of the speed";
  input.InjectUp(InputSource::Script, 1, {10, 10});
  for (int i = 0; i < 300; ++i) world.Step(0.01f);
  EXPECT_NEAR(slowed.GetTransform().LocalPosition().z, 20, 1e-3f);
}

}  // namespace
}  // namespace ql
