// Slow motion: one stretch per run of requests, the physics step shortened with the time
// scale, callbacks of superseded requests dropped, and real-time interface tweens untouched.
#include "game/hero/time_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/tween/tween_system.h"
#include "game/runtime/constants.h"

namespace ql {
namespace {

// World and manager shared by the tests below. `world` must stay declared first, because members
// are initialised in order and `manager` refers to a component created inside it.
struct SlowMotion : ::testing::Test {
  World world;
  TimeManager& manager = world.CreateObject("TimeManager").AddComponent<TimeManager>();

  // The step starts at the game's own constant, so the tests can tell a restored step from a
  // merely changed one.
  SlowMotion() { world.Time().SetFixedDeltaTime(GameConstants::FixedTimeStep); }
  // Frames of 1/60 s of real time until `seconds` of game time have passed.
  void GameSeconds(double seconds) {
    // The target is game time, so slowed frames count for less: at scale 0.4 a frame adds 1/150 s,
    // and 0.28 s takes 42 frames. The small margin keeps rounding in the sum from costing an extra
    // frame.
    const double until = world.Time().Time() + seconds;
    while (world.Time().Time() < until - 1e-9) world.Step(1.0f / 60);
  }
  float Scale() const { return world.Time().TimeScale(); }
  float PhysicsStep() const { return world.Time().FixedDeltaTime(); }
};

TEST_F(SlowMotion, AKillShotSlowsTimeAndThePhysicsStepForItsDurationThenRestoresBoth) {
  int done = 0;
  manager.SlowTimeFor(TimeManagerUsecase::KillShot, [&] { ++done; });
  EXPECT_FLOAT_EQ(Scale(), 0.4f);
  EXPECT_NEAR(PhysicsStep(), 0.009f, 1e-6f);  // 0.015 x 0.4 x 1.5
  const double realStart = world.Time().UnscaledTime();
  GameSeconds(0.28);
  EXPECT_FLOAT_EQ(Scale(), 0.4f);
  EXPECT_EQ(done, 0);
  // 0.28 s lies just inside the 0.3 s stretch, and 0.32 s just past it. The last 0.02 s run at
  // full scale and take up to two frames, which the 0.04 tolerance on real time below allows for.
  GameSeconds(0.04);
  EXPECT_FLOAT_EQ(Scale(), 1);
  EXPECT_FLOAT_EQ(PhysicsStep(), GameConstants::FixedTimeStep);
  EXPECT_EQ(done, 1);
  // 0.3 s of slowed game time is 0.75 s of real time.
  EXPECT_NEAR(world.Time().UnscaledTime() - realStart, 0.75, 0.04);
  GameSeconds(1);
  EXPECT_EQ(done, 1);
}

TEST_F(SlowMotion, ASecondRequestExtendsTheStretchAndDropsTheFirstCallback) {
  std::vector<int> done;
  manager.SlowTimeFor(TimeManagerUsecase::KillShot, [&] { done.push_back(1); });
  GameSeconds(0.2);
  // Asked at 0.2 s, this moves the end from 0.3 s to 0.5 s. The checks fall on either side of
  // that, at about 0.49 s and 0.52 s.
  manager.SlowTimeFor(TimeManagerUsecase::KillShot, [&] { done.push_back(2); });
  GameSeconds(0.29);
  EXPECT_FLOAT_EQ(Scale(), 0.4f);  // 0.49 s after the first: one stretch, still slowed
  GameSeconds(0.03);
  EXPECT_FLOAT_EQ(Scale(), 1);
  EXPECT_EQ(done, std::vector<int>{2});
  GameSeconds(1);
  EXPECT_EQ(done, std::vector<int>{2});
}

TEST_F(SlowMotion, AuthoredSettingsApplyAndACallbackMayAskForMoreSlowMotion) {
  manager.m_KillShot.SlowMotionTimeScale = 0.25f;
  manager.m_KillShot.SlowMotionDuration = 0.5f;
  int rounds = 0;
  // The callback captures itself and `rounds` by reference, so both must outlive the two
  // stretches. The test on `rounds` ends the chain after one repeat.
  std::function<void()> again = [&] {
    if (++rounds < 2) manager.SlowTimeFor(TimeManagerUsecase::KillShot, again);
  };
  manager.SlowTimeFor(TimeManagerUsecase::KillShot, again);
  EXPECT_FLOAT_EQ(Scale(), 0.25f);
  EXPECT_NEAR(PhysicsStep(), 0.015f * 0.25f * 1.5f, 1e-6f);
  GameSeconds(0.52);
  EXPECT_EQ(rounds, 1);
  EXPECT_FLOAT_EQ(Scale(), 0.25f);  // the callback's own request
  GameSeconds(0.52);
  EXPECT_EQ(rounds, 2);
  EXPECT_FLOAT_EQ(Scale(), 1);
}

TEST_F(SlowMotion, AUseCaseWithoutSettingsIsRefusedAndLeavesARunningStretchAlone) {
  int done = 0;
  manager.SlowTimeFor(TimeManagerUsecase::KillShot, [&] { ++done; });
  LogCapture log;
  manager.SlowTimeFor(static_cast<TimeManagerUsecase>(7));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no settings for the use case 7"));
  // The first stretch still ends on time and calls back, so the refused request did not supersede
  // it.
  GameSeconds(0.32);
  EXPECT_EQ(done, 1);
  EXPECT_FLOAT_EQ(Scale(), 1);
}

TEST_F(SlowMotion, AManagerLeavingTheSceneMidStretchDoesNotLeaveTheGameSlowed) {
  int done = 0;
  manager.SlowTimeFor(TimeManagerUsecase::KillShot, [&] { ++done; });
  // From here on the test uses only the world, since `manager` refers to a component of the
  // destroyed object.
  world.Destroy(manager.Object());
  world.Step(1.0f / 60);
  EXPECT_FLOAT_EQ(Scale(), 1);
  EXPECT_FLOAT_EQ(PhysicsStep(), GameConstants::FixedTimeStep);
  GameSeconds(1);
  EXPECT_EQ(done, 0);
}

TEST_F(SlowMotion, RealTimeInterfaceTweensKeepTheirPaceWhileGameTweensSlow) {
  TweenSystem& tweens = world.AddService(std::make_unique<TweenSystem>(world));
  SceneObject& panel = world.CreateObject("Panel");
  SceneObject& crate = world.CreateObject("Crate");
  tweens.Move(panel.GetTransform(), {10, 0, 0}, 0.5f).SetEase(Ease::Linear).SetRealTime();
  tweens.Move(crate.GetTransform(), {10, 0, 0}, 0.5f).SetEase(Ease::Linear);
  manager.SlowTimeFor(TimeManagerUsecase::KillShot);
  // At scale 0.4 these frames are 0.1 s of game time. Of a 10 unit move over 0.5 s, the panel
  // covers 10 x 0.25 / 0.5 = 5 and the crate 10 x 0.1 / 0.5 = 2.
  for (int i = 0; i < 15; ++i) world.Step(1.0f / 60);  // 0.25 s of real time
  EXPECT_NEAR(panel.GetTransform().Position().x, 5, 0.7f);
  EXPECT_NEAR(crate.GetTransform().Position().x, 2, 0.7f);
}

}  // namespace
}  // namespace ql
