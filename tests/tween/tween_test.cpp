/*
 * Checks tween playback by stepping a real world in small frames and comparing transforms,
 * callback counts and handle states with values worked out by hand. The tween service registered
 * on the world moves the targets as the world steps, so no test advances a tween itself. Game time
 * runs on through a test, so a tween made halfway is timed from the moment it was made. Linear
 * easing is set wherever an exact midway value is expected. The last test needs no world and
 * checks the easing functions directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/tween/tween_system.h"
#include "engine/ui/fade_group.h"

namespace ql::test {
namespace {

// RunUntil takes absolute game time, so a time already reached steps nothing. Its 1e-6 margin
// keeps rounding in the summed 0.05 s frames from adding an extra one.
class TweenTest : public ::testing::Test {
 protected:
  // Must stay the first member: the two references below are initialised from it, in declaration
  // order.
  World world;
  TweenSystem& tweens = world.AddService(std::make_unique<TweenSystem>(world));
  SceneObject& object = world.CreateObject("Target");

  // Steps in frames of 0.05 s until game time reaches t.
  void RunUntil(double t) {
    while (world.Time().Time() < t - 1e-6) world.Step(0.05f);
  }
  float X() const { return object.GetTransform().LocalPosition().x; }
};

TEST_F(TweenTest, SequenceWithIntervalAndBackAndForthLoop) {
  int calls = 0, completions = 0;
  Sequence s = tweens.NewSequence();
  s.Append(tweens.MoveLocal(object.GetTransform(), {10, 0, 0}, 1).SetEase(Ease::Linear))
      .AppendInterval(1)
      .AppendCallback([&] { ++calls; })
      .Append(tweens.Scale(object.GetTransform(), {3, 3, 3}, 1).SetEase(Ease::Linear));
  // Two passes of 3 s make 6 s in all. On the way back the sequence stands at 6 - t, so at 5.5 s
  // it is 0.5 s into the first move and x is 5.
  s.SetLoops(2, LoopMode::BackAndForth).OnComplete([&] { ++completions; });
  EXPECT_FLOAT_EQ(s.Duration(), 3);

  struct Expect {
    double time;
    float x, scale;
    int calls;
  };
  const Expect expected[] = {
      {0.5, 5, 1, 0},   {1.5, 10, 1, 0},  // moving, then the interval
      {2.5, 10, 2, 1},  {3.0, 10, 3, 1},  // the call at 2 s, scaling to the end of the first pass
      {3.5, 10, 2, 1},  {4.5, 10, 1, 2},  // back: the call again when passing 2 s backwards
      {5.5, 5, 1, 2},   {6.0, 0, 1, 2},   // back at the start: done
  };
  for (const Expect& e : expected) {
    RunUntil(e.time);
    EXPECT_NEAR(X(), e.x, 1e-3f) << "x at " << e.time;
    EXPECT_NEAR(object.GetTransform().LocalScale().x, e.scale, 1e-3f) << "scale at " << e.time;
    EXPECT_EQ(calls, e.calls) << "calls at " << e.time;
  }
  // Completion is announced once for the whole run, not once per pass, and running on to 7 s must
  // not repeat it.
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(s.IsActive());
  RunUntil(7);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, StepsOnOneValueTakeTurnsBothWays) {
  // Like an idle bob: two moves of the same value one after the other, back and forth.
  Sequence s = tweens.NewSequence();
  // The second move has to start from 10, where the first ends. Were its start taken as 0, x at
  // 1.5 s would be 10, not 15.
  s.Append(tweens.MoveLocal(object.GetTransform(), {10, 0, 0}, 1).SetEase(Ease::Linear))
      .Append(tweens.MoveLocal(object.GetTransform(), {20, 0, 0}, 1).SetEase(Ease::Linear));
  s.SetLoops(-1, LoopMode::BackAndForth);
  // A full cycle takes 4 s: 2.5 s is 1.5 s from the start on the way back (15), and 4.5 s is 0.5 s
  // into the next forward pass (5).
  const std::pair<double, float> expected[] = {{0.5, 5}, {1.5, 15}, {2.5, 15}, {3.5, 5}, {4.5, 5}, {5.5, 15}};
  for (const auto& [time, x] : expected) {
    RunUntil(time);
    EXPECT_NEAR(X(), x, 1e-3f) << "at " << time;
  }
  EXPECT_TRUE(s.IsActive());
}

TEST_F(TweenTest, RestartLoopsJumpBackToTheStart) {
  Tween t = tweens.MoveLocal(object.GetTransform(), {10, 0, 0}, 1).SetEase(Ease::Linear).SetLoops(3);
  RunUntil(1.5);
  EXPECT_NEAR(X(), 5, 1e-3f);
  // 2.25 s is a quarter into the third pass, hence 2.5; past 3 s the value stays at the end.
  RunUntil(2.25);
  EXPECT_NEAR(X(), 2.5f, 1e-3f);
  RunUntil(3.5);
  EXPECT_NEAR(X(), 10, 1e-3f);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, TimeScalePauseAndRealTime) {
  // At half speed, 1 s of game time plays 0.5 s of the 2 s tween, a quarter of the way: 2.5.
  Tween slow = tweens.MoveLocal(object.GetTransform(), {10, 0, 0}, 2).SetEase(Ease::Linear).SetTimeScale(0.5f);
  RunUntil(1);
  EXPECT_NEAR(X(), 2.5f, 1e-3f);
  slow.Pause();
  RunUntil(2);
  EXPECT_NEAR(X(), 2.5f, 1e-3f) << "paused";
  EXPECT_FALSE(slow.IsPlaying());
  slow.Play();
  slow.SetTimeScale(1);
  // The paused second adds nothing. One more second at full speed brings the tween to 1.5 s of 2,
  // hence 7.5.
  RunUntil(3);
  EXPECT_NEAR(X(), 7.5f, 1e-3f);

  // Frozen game time stops game-time tweens; real-time ones go on.
  SceneObject& other = world.CreateObject("Other");
  Tween game = tweens.MoveLocal(other.GetTransform(), {0, 10, 0}, 1).SetEase(Ease::Linear);
  Tween real = tweens.Scale(other.GetTransform(), {2, 2, 2}, 1).SetEase(Ease::Linear).SetRealTime();
  world.Time().SetTimeScale(0);
  // Frames are counted here because RunUntil would never return while game time is frozen. Ten of
  // them make 0.5 s of real time, half of the scale from 1 to 2.
  for (int i = 0; i < 10; ++i) world.Step(0.05f);
  EXPECT_NEAR(other.GetTransform().LocalPosition().y, 0, 1e-4f);
  EXPECT_NEAR(other.GetTransform().LocalScale().x, 1.5f, 1e-3f);
  EXPECT_TRUE(game.IsActive());
}

TEST_F(TweenTest, ATweenMadeDuringAFrameStartsCountingOnTheNext) {
  world.Step(0.05f);
  Tween t = tweens.MoveLocal(object.GetTransform(), {10, 0, 0}, 1).SetEase(Ease::Linear);
  // Made between frames: the next frame advances it by its whole delta.
  world.Step(0.1f);
  // A tenth of the second gives 1; counting the 0.05 s frame that ran before the tween was made
  // would give 1.5.
  EXPECT_NEAR(X(), 1, 1e-4f);
  EXPECT_NEAR(t.Elapsed(), 0.1f, 1e-5f);
}

TEST_F(TweenTest, KillingATweenWhoseTargetWasDestroyed) {
  int completions = 0;
  Tween t = tweens.MoveLocal(object.GetTransform(), {10, 0, 0}, 1).OnComplete([&] { ++completions; });
  RunUntil(0.5);
  world.Destroy(object);
  world.Step(0.05f);
  world.Step(0.05f);  // must not touch the freed transform (the sanitizers watch)
  EXPECT_FALSE(t.IsActive());
  t.Kill(true);  // harmless on a stopped tween
  t.Pause();
  // Losing the target is not completing, and Kill(true) on the stopped tween must not call the
  // handler late.
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, SequencesSkipDestroyedTargetsAndStopWithTheirOwner) {
  SceneObject& owner = world.CreateObject("Owner");
  SceneObject& doomed = world.CreateObject("Doomed");
  int calls = 0;
  // This sequence has no owner, so losing the target costs it only the move; its callback still
  // comes at 1 s.
  Sequence kept = tweens.NewSequence();
  kept.Append(tweens.MoveLocal(doomed.GetTransform(), {5, 0, 0}, 1)).AppendCallback([&] { ++calls; });
  Sequence owned = tweens.NewSequence();
  // Adding 100 rather than 1 lets the final count tell which of the callbacks ran.
  owned.AppendInterval(1).AppendCallback([&] { calls += 100; }).SetOwner(owner);
  world.Destroy(doomed);
  world.Destroy(owner);
  RunUntil(2);
  EXPECT_EQ(calls, 1) << "the first sequence calls back, the owned one stopped silently";
  EXPECT_FALSE(owned.IsActive());
}

// An endless pulse lives in a sequence that no one owns: killing the pulsing object's tweens
// must stop it, started or not, and nested one level down, and leave other objects' alone.
TEST_F(TweenTest, KillingAnObjectsTweensStopsTheSequencesThatAnimateIt) {
  SceneObject& other = world.CreateObject("Other");
  Sequence pulse = tweens.NewSequence();
  pulse.Append(tweens.Scale(object.GetTransform(), Vec3(1.3f), 1)).Append(tweens.Scale(object.GetTransform(), Vec3(1), 1));
  pulse.SetLoops(-1);
  Sequence inner = tweens.NewSequence();
  inner.Append(tweens.MoveLocal(object.GetTransform(), {10, 0, 0}, 1));
  Sequence outer = tweens.NewSequence();
  // The interval holds the nested move back until 0.5 s, the moment of the kill, so this covers a
  // step that has not begun.
  outer.AppendInterval(0.5f).Append(inner);
  Sequence elsewhere = tweens.NewSequence();
  elsewhere.Append(tweens.Scale(other.GetTransform(), Vec3(2), 5));
  RunUntil(0.5);
  const float scale = object.GetTransform().LocalScale().x;
  ASSERT_GT(scale, 1.0f) << "the pulse has started";
  // Two are counted, pulse and outer: inner goes with the sequence that holds it and is not
  // counted by itself.
  EXPECT_EQ(tweens.KillTweensOf(object), 2);
  EXPECT_FALSE(pulse.IsActive());
  EXPECT_FALSE(outer.IsActive());
  EXPECT_TRUE(elsewhere.IsActive());
  RunUntil(1.5);
  EXPECT_FLOAT_EQ(object.GetTransform().LocalScale().x, scale) << "no step of the pulse plays on";
  EXPECT_FLOAT_EQ(X(), 0) << "the nested move never started";
}

TEST_F(TweenTest, KillWithOrWithoutCompleting) {
  SceneObject& other = world.CreateObject("Other");
  // One handler adds 1 and the other 10, so a final 1 proves that only the tween killed with
  // completion reported it.
  int done = 0;
  Tween a = tweens.MoveLocal(object.GetTransform(), {10, 0, 0}, 2).OnComplete([&] { ++done; });
  Tween b = tweens.MoveLocal(other.GetTransform(), {10, 0, 0}, 2).OnComplete([&] { done += 10; });
  RunUntil(0.5);
  a.Kill(true);
  EXPECT_NEAR(X(), 10, 1e-4f) << "completing jumps to the end";
  const float bx = other.GetTransform().LocalPosition().x;
  b.Kill();
  RunUntil(1);
  EXPECT_EQ(other.GetTransform().LocalPosition().x, bx) << "killed where it was";
  EXPECT_EQ(done, 1);
  // Killing from inside a completion callback, and by target.
  Tween c = tweens.Scale(object.GetTransform(), {2, 2, 2}, 1);
  // This one animates a component rather than the transform, yet still counts as a tween of the
  // object.
  Tween d = tweens.Fade(object.AddComponent<FadeGroup>(), 0, 1);
  EXPECT_EQ(tweens.KillTweensOf(object), 2);
  EXPECT_FALSE(c.IsActive());
  EXPECT_FALSE(d.IsActive());
  Tween e = tweens.Value(0, 1, 0.1f, [](float) {});
  // Left alone, f would run until about 2 s, so finding it inactive at 1.5 s shows that the
  // callback of e stopped it.
  Tween f = tweens.Value(0, 1, 1, [](float) {});
  e.OnComplete([f]() mutable { f.Kill(); });
  RunUntil(1.5);
  EXPECT_FALSE(f.IsActive());
}

TEST_F(TweenTest, PathsRotationsAndLookAt) {
  // Two legs of 10 units at constant speed take 1 s each: the corner is reached at 1 s, and 1.5 s
  // is halfway up the second.
  Tween path = tweens.MoveLocalPath(object.GetTransform(), {{10, 0, 0}, {10, 10, 0}}, 2).SetEase(Ease::Linear);
  RunUntil(1);
  EXPECT_NEAR(X(), 10, 1e-3f) << "half the length at half the time";
  RunUntil(1.5);
  EXPECT_NEAR(object.GetTransform().LocalPosition().y, 5, 1e-3f);

  SceneObject& turner = world.CreateObject("Turner");
  turner.GetTransform().SetEulerAngles({0, 10, 0});
  // Made at 1.5 s, so by 2 s half of the 20 degree turn is done: 10 - 10 = 0. The long way round
  // would be at 180.
  tweens.Rotate(turner.GetTransform(), EulerToQuat({0, 350, 0}), 1).SetEase(Ease::Linear);
  RunUntil(2);
  // The short way from 10 to 350 goes through 0, not through 180.
  EXPECT_NEAR(turner.GetTransform().EulerAngles().y, 0, 0.1f);

  SceneObject& looker = world.CreateObject("Looker");
  tweens.LookAt(looker.GetTransform(), {10, 0, 0}, 0.2f);
  RunUntil(3);
  const Vec3 forward = looker.GetTransform().Forward();
  EXPECT_NEAR(forward.x, 1, 1e-3f);
}

TEST_F(TweenTest, ShakeReturnsHomeAndStaysWithinItsStrength) {
  // Set before the shake is made, as this is the home it must return to.
  object.GetTransform().SetLocalPosition({1, 2, 3});
  Tween shake = tweens.ShakePosition(object.GetTransform(), 1, 4, 10, 0, true);
  float furthest = 0;
  Vec3 firstDirection(0);
  bool collinear = true;
  while (shake.IsActive()) {
    world.Step(0.01f);
    const Vec3 offset = object.GetTransform().LocalPosition() - Vec3(1, 2, 3);
    furthest = std::max(furthest, glm::length(offset));
    // Tiny offsets are skipped because their direction is mostly rounding error, and a zero one
    // cannot be normalised. The first large offset sets the line; the absolute value of the dot
    // product accepts both ways along it.
    if (glm::length(offset) > 0.5f) {
      if (firstDirection == Vec3(0)) firstDirection = glm::normalize(offset);
      collinear &= std::abs(std::abs(glm::dot(glm::normalize(offset), firstDirection)) - 1) < 1e-3f;
    }
  }
  // Without this lower bound, a shake that never moved would pass the other checks.
  EXPECT_GT(furthest, 1.0f);
  EXPECT_LE(furthest, 4.0f + 1e-4f);
  EXPECT_TRUE(collinear) << "randomness 0 shakes back and forth on one line";
  EXPECT_NEAR(glm::length(object.GetTransform().LocalPosition() - Vec3(1, 2, 3)), 0, 1e-5f);
}

TEST(Ease, EveryNamedEaseStartsAtZeroAndEndsAtOne) {
  // Goes through the enum's own name table, so an ease added there is covered without touching
  // this test.
  for (const auto& [ease, name] : EnumNames<Ease>::kEntries) {
    EXPECT_EQ(EaseFromName(name), ease) << name;
    EXPECT_NEAR(Evaluate(ease, 0), 0, 1e-5f) << name;
    EXPECT_NEAR(Evaluate(ease, 1), 1, 1e-5f) << name;
  }
  EXPECT_FALSE(EaseFromName("OutQuadratic").has_value());
  struct Point {
    Ease ease;
    float t, value;
  };
  // Worked from the usual formulas: InQuad is 0.5 squared, InOutCubic is 4 * 0.25 cubed = 0.0625,
  // and InExpo is 2 to the power 10 * (0.5 - 1) = 1/32.
  const Point points[] = {{Ease::InQuad, 0.5f, 0.25f},   {Ease::OutQuad, 0.5f, 0.75f},
                          {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InOutSine, 0.5f, 0.5f},
                          {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InExpo, 0.5f, 0.03125f}};
  for (const Point& p : points) EXPECT_NEAR(Evaluate(p.ease, p.t), p.value, 1e-4f) << EnumName(p.ease);
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0) << "back pulls back first";
  EXPECT_GT(Evaluate(Ease::OutElastic, 0.1f), 1) << "elastic overshoots";
}

}  // namespace
}  // namespace ql::test
