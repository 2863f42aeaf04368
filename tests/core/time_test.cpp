/*
 * Checks how routines, timed calls and fixed steps follow game time, which the time scale
 * stretches, and unscaled time, which it does not. The fixture gives each test a fresh World and
 * an object whose Probe owns the routines and timed calls, so destroying that object must end
 * them. Time moves only through Step, and the tests compare counters or clock readings, with a
 * tolerance where an event lands on a frame boundary.
 */
#include <gtest/gtest.h>

#include "tests/core/probe.h"

namespace ql::test {
namespace {

constexpr float kFrame = 0.01f;

struct TimeFixture : ::testing::Test {
  World world;
  // Members are built in this order: world must come before the object made in it, and object
  // before owner.
  SceneObject& object = world.CreateObject("owner");
  Probe& owner = object.AddComponent<Probe>();

  // Steps until the predicate holds; returns the game time reached (or -1).
  double TimeWhen(const std::function<bool()>& done, int maxFrames = 10000) {
    for (int i = 0; i < maxFrames; ++i) {
      world.Step(kFrame);
      if (done()) return world.Time().Time();
    }
    return -1;
  }
};

TEST_F(TimeFixture, ScaledWaitStretchesWithTheTimeScaleButARealWaitDoesNot) {
  bool scaledDone = false, realDone = false;
  // The lambda must outlive its running routine, because the coroutine body reaches the captures
  // through the lambda object.
  auto scaled = [&]() -> Routine {
    co_await WaitSeconds(1.0f);
    scaledDone = true;
  };
  auto real = [&]() -> Routine {
    co_await WaitRealSeconds(1.0f);
    realDone = true;
  };
  // At half speed 1 s of game time takes 2 s unscaled, so the real wait ends near 1.0 and the
  // scaled one near 2.0.
  world.Time().SetTimeScale(0.5f);
  owner.StartRoutine(scaled());
  owner.StartRoutine(real());
  int frames = 0;
  while (!realDone && frames < 1000) {
    world.Step(kFrame);
    ++frames;
  }
  EXPECT_NEAR(world.Time().UnscaledTime(), 1.0, 0.02);
  EXPECT_FALSE(scaledDone) << "only half a second of game time has passed";
  while (!scaledDone && frames < 1000) {
    world.Step(kFrame);
    ++frames;
  }
  EXPECT_NEAR(world.Time().UnscaledTime(), 2.0, 0.02);
}

TEST_F(TimeFixture, RoutineRunsToItsFirstWaitAtOnceAndNestedRoutinesFinishFirst) {
  std::vector<std::string> steps;
  auto inner = [&]() -> Routine {
    steps.push_back("inner start");
    co_await WaitNextFrame();
    steps.push_back("inner end");
  };
  auto outer = [&]() -> Routine {
    steps.push_back("outer start");
    co_await inner();
    steps.push_back("outer end");
  };
  owner.StartRoutine(outer());
  EXPECT_EQ(steps, (std::vector<std::string>{"outer start", "inner start"}));
  // In one Step inner finishes and outer carries on, without a further frame between them.
  world.Step(kFrame);
  EXPECT_EQ(steps,
            (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
  EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST_F(TimeFixture, StoppedRoutineDestroysItsFrameAndNeverResumes) {
  // Lives in the routine's frame, so its destructor shows that StopRoutine itself frees the frame,
  // not a later Step.
  struct Guard {
    bool* flag;
    ~Guard() { *flag = true; }
  };
  bool destroyed = false, resumed = false;
  auto routine = [&]() -> Routine {
    Guard guard{&destroyed};
    co_await WaitSeconds(0.05f);
    resumed = true;
  };
  RoutineHandle handle = owner.StartRoutine(routine());
  owner.StopRoutine(handle);
  EXPECT_TRUE(destroyed);
  // 20 frames are 0.2 s, well past the 0.05 s wait.
  for (int i = 0; i < 20; ++i) world.Step(kFrame);
  EXPECT_FALSE(resumed);
}

TEST_F(TimeFixture, RoutineStopsWhenItsOwnerIsDestroyedAndMayStopItself) {
  int ticks = 0;
  RoutineHandle self;
  auto selfStopping = [&]() -> Routine {
    for (;;) {
      // The first tick runs inside StartRoutine, before self is assigned; by the third, self is
      // set. The body then goes on to its wait and is not resumed.
      if (++ticks == 3) owner.StopRoutine(self);
      co_await WaitNextFrame();
    }
  };
  self = owner.StartRoutine(selfStopping());
  for (int i = 0; i < 10; ++i) world.Step(kFrame);
  EXPECT_EQ(ticks, 3);

  int other = 0;
  auto forever = [&]() -> Routine {
    for (;;) {
      ++other;
      co_await WaitNextFrame();
    }
  };
  owner.StartRoutine(forever());
  world.Destroy(object);
  world.Step(kFrame);
  // Read after the Step, as the routine may still tick in the frame that ends with the
  // destruction.
  const int atDestroy = other;
  world.Step(kFrame);
  EXPECT_EQ(other, atDestroy);
  EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST_F(TimeFixture, FixedStepWaitResumesAfterEachPhysicsStep) {
  world.Time().SetFixedDeltaTime(0.005f);
  int steps = 0;
  auto routine = [&]() -> Routine {
    for (;;) {
      co_await WaitNextFixedStep();
      ++steps;
    }
  };
  owner.StartRoutine(routine());
  world.Step(0.02f);
  // A frame of 0.02 s holds four fixed steps of 0.005 s.
  EXPECT_EQ(steps, 4);
}

TEST_F(TimeFixture, RepeatingCallCancelledFromInsideItselfStops) {
  int calls = 0;
  Component::TimedCallId id = 0;
  id = owner.CallEvery(0.1f, 0.1f, [&] {
    if (++calls == 3) owner.CancelCall(id);
  });
  // 100 frames are 1 s, enough for about ten calls without the cancel.
  for (int i = 0; i < 100; ++i) world.Step(kFrame);
  EXPECT_EQ(calls, 3);
}

TEST_F(TimeFixture, TimedCallsFollowGameTimeOrRealTimeAndDieWithTheirOwner) {
  world.Time().SetTimeScale(0.5f);
  double scaledAt = -1, realAt = -1;
  owner.CallAfter(0.5f, [&] { scaledAt = world.Time().UnscaledTime(); });
  owner.CallAfter(
      0.5f, [&] { realAt = world.Time().UnscaledTime(); }, true);
  int periodic = 0;
  owner.CallEvery(0, 0.1f, [&] { ++periodic; });
  // 120 frames are 1.2 s unscaled but 0.6 s of game time. The first call is due at game time 0.5,
  // which is 1.0 unscaled; the one passed true counts unscaled time and comes at 0.5.
  for (int i = 0; i < 120; ++i) world.Step(kFrame);
  EXPECT_NEAR(scaledAt, 1.0, 0.015);
  EXPECT_NEAR(realAt, 0.5, 0.015);
  EXPECT_NEAR(periodic, 7, 1);  // 0.6 s of game time at 0.1 s
  world.Destroy(object);
  world.Step(kFrame);
  const int atDestroy = periodic;
  for (int i = 0; i < 50; ++i) world.Step(kFrame);
  EXPECT_EQ(periodic, atDestroy);
}

TEST_F(TimeFixture, FixedStepsFollowTheAccumulatorAndASlowFrameCannotSpiral) {
  struct Counter : Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
  };
  Counter& counter = object.AddComponent<Counter>();
  world.Time().SetFixedDeltaTime(0.02f);
  // Ten frames add up to 0.1 s, which holds five steps of 0.02 s.
  for (int i = 0; i < 10; ++i) world.Step(0.01f);
  EXPECT_EQ(counter.steps, 5);
  EXPECT_NEAR(world.Time().FixedTime(), 0.1, 1e-6);

  counter.steps = 0;
  // Raised so the delta cap does not cut the 5 s frame, which would ask for 250 steps; the limit
  // of 8 is what holds.
  world.Time().SetMaximumDeltaTime(10.0f);
  world.Time().SetMaxFixedStepsPerFrame(8);
  world.Step(5.0f);
  EXPECT_EQ(counter.steps, 8);
  counter.steps = 0;
  world.Step(0.02f);
  EXPECT_EQ(counter.steps, 1) << "the backlog of the slow frame was dropped";

  world.Time().SetMaximumDeltaTime(0.1f);
  const double before = world.Time().Time();
  world.Step(3.0f);
  EXPECT_NEAR(world.Time().Time() - before, 0.1, 1e-6) << "one frame's delta is capped";
}

TEST_F(TimeFixture, DeltaReadsAsTheFixedStepInsideFixedUpdate) {
  struct Reader : Component {
    float seen = -1;
    void FixedUpdate() override { seen = GetWorld().Time().DeltaTime(); }
  };
  Reader& reader = object.AddComponent<Reader>();
  world.Time().SetFixedDeltaTime(0.015f);
  // One step of 0.015 s fits into this frame, so FixedUpdate runs once; seen would stay at -1 if
  // it did not.
  world.Step(0.02f);
  EXPECT_FLOAT_EQ(reader.seen, 0.015f);
  EXPECT_FLOAT_EQ(world.Time().DeltaTime(), 0.02f);
}

}  // namespace
}  // namespace ql::test
