// LevelSuspension on a bare world: what the observers' distances make of each part's state,
// frames with no observer, several observers, parts that move, roots destroyed under it.
#include "game/flow/level_suspension.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace ql {
namespace {

constexpr float kMargin = LevelSuspension::kMargin;

struct Suspension : ::testing::Test {
  World world;
  LevelSuspension suspension;

  // A root standing at `at` with a child below it, added as a part of that radius.
  SceneObject& AddPart(const Vec3& at, float radius, const Vec3& centreOffset = Vec3(0)) {
    SceneObject& root = world.CreateObject("Part" + std::to_string(suspension.PartCount()));
    root.GetTransform().SetPosition(at);
    world.CreateObject("Child", &root);
    suspension.Add(root, at + centreOffset, radius);
    return root;
  }
  static bool Suspended(const SceneObject& root) {
    const bool child = root.GetTransform().Child(0)->Object().SuspendedInHierarchy();
    EXPECT_EQ(child, root.SuspendedSelf()) << root.Name() << ": the child follows its root";
    return root.SuspendedSelf();
  }
  // One frame seen by these observers.
  void Frame(const std::vector<std::pair<Vec3, float>>& observers) {
    for (const auto& [point, reach] : observers) suspension.Observe(point, reach);
    suspension.Apply();
  }
};

// How far an observer's reach falls short of a part's sphere decides: reached (up to its
// very edge) it is awake; missed by more than the margin it is suspended; in between it keeps
// whatever state it had, whichever that was.
TEST_F(Suspension, TheGapToTheNearestReachDecidesAndTheMarginKeepsEachState) {
  struct Case {
    float gap;  // distance to the sphere minus the reach
    bool suspendedBefore;
    bool suspendedAfter;
  };
  const Case cases[] = {
      {-300, false, false},        {-300, true, false},  // well within
      {0, false, false},           {0, true, false},     // on the edge of the reach
      {1, false, false},           {1, true, true},      // just missed: kept
      {kMargin / 2, false, false}, {kMargin / 2, true, true},
      {kMargin, false, false},     {kMargin, true, true},  // the margin itself still keeps
      {kMargin + 1, false, true},  {kMargin + 1, true, true},
      {5000, false, true},         {5000, true, true},
  };
  constexpr float kRadius = 50, kReach = 400;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "gap " << c.gap << " suspended before " << c.suspendedBefore);
    suspension.Clear();
    const Vec3 at(1000, 0, 0);
    SceneObject& root = AddPart(at, kRadius);
    if (c.suspendedBefore) {
      Frame({{at + Vec3(0, 0, 10000), kReach}});
    } else {
      Frame({{at, kReach}});
    }
    ASSERT_EQ(Suspended(root), c.suspendedBefore);
    // Along a slanted line (3, 4, 0): a distance that is a multiple of 5 comes out exact.
    const float k = (kRadius + kReach + c.gap) / 5;
    Frame({{at + Vec3(3 * k, 4 * k, 0), kReach}});
    EXPECT_EQ(Suspended(root), c.suspendedAfter);
    EXPECT_EQ(suspension.SuspendedCount(), c.suspendedAfter ? 1u : 0u);
  }
}

// In a frame no observer speaks for, nothing can be told out of sight: all of it resumes.
TEST_F(Suspension, AFrameWithNoObserverResumesEveryPart) {
  std::vector<SceneObject*> roots;
  for (int i = 0; i < 4; ++i) roots.push_back(&AddPart(Vec3(0, 0, 1000.0f * i), 100));
  Frame({{Vec3(0, 0, -5000), 10}});
  ASSERT_EQ(suspension.SuspendedCount(), 4u);
  Frame({});
  EXPECT_EQ(suspension.SuspendedCount(), 0u);
  for (SceneObject* root : roots) EXPECT_FALSE(Suspended(*root)) << root->Name();
  // And the next frame's observers decide afresh.
  Frame({{Vec3(0, 0, 0), 50}});
  EXPECT_FALSE(Suspended(*roots[0]));
  for (std::size_t i = 1; i < roots.size(); ++i) EXPECT_TRUE(Suspended(*roots[i])) << i;
}

// Of several observers, the one that comes nearest to reaching a part decides, whatever the
// others miss it by and in whatever order they speak.
TEST_F(Suspension, TheObserverThatComesNearestDecides) {
  struct Case {
    const char* name;
    std::vector<std::pair<Vec3, float>> observers;
    bool suspended;
  };
  // The part: a sphere of radius 100 at the origin, awake before each frame.
  const Case cases[] = {
      {"one reaches, one misses by far", {{{0, 0, 5000}, 100}, {{0, 0, 300}, 250}}, false},
      {"the same, the other order", {{{0, 0, 300}, 250}, {{0, 0, 5000}, 100}}, false},
      {"the farther one reaches further", {{{0, 0, 400}, 10}, {{0, 0, -3000}, 2950}}, false},
      {"one within the margin keeps it awake", {{{0, 0, 5000}, 10}, {{0, 0, 250}, 100}}, false},
      {"all miss by more than the margin", {{{0, 0, 5000}, 10}, {{0, 0, -500}, 250}}, true},
  };
  for (const Case& c : cases) {
    suspension.Clear();
    SceneObject& root = AddPart(Vec3(0), 100);
    Frame({{Vec3(0), 0}});
    Frame(c.observers);
    EXPECT_EQ(Suspended(root), c.suspended) << c.name;
  }
  // Suspended, the same observers in the band keep it so; one reaching it wakes it.
  suspension.Clear();
  SceneObject& root = AddPart(Vec3(0), 100);
  Frame({{{0, 0, 5000}, 10}});
  ASSERT_TRUE(Suspended(root));
  Frame({{{0, 0, 5000}, 10}, {{0, 0, 250}, 100}});
  EXPECT_TRUE(Suspended(root)) << "within the margin of one, far from the other";
  Frame({{{0, 0, 5000}, 10}, {{0, 0, 250}, 100}, {{0, 0, 9000}, 8900}});
  EXPECT_FALSE(Suspended(root)) << "a third one reaches it";
}

// Awake, a part's sphere goes where its root goes (keeping its offset from the root); once
// suspended it holds where it was suspended, wherever the root is then put.
TEST_F(Suspension, AnAwakePartIsFollowedAndASuspendedOneHoldsItsPlace) {
  const Vec3 offset(0, 0, 300);
  SceneObject& root = AddPart(Vec3(0), 10, offset);
  Frame({{offset, 0}});
  ASSERT_FALSE(Suspended(root));
  root.GetTransform().SetPosition({1000, 0, 0});
  Frame({{Vec3(1000, 0, 0) + offset, 0}});
  EXPECT_FALSE(Suspended(root)) << "its centre went with its root";
  Frame({{offset, 500}});  // where it was: missed by 1000 - 10 - 500
  ASSERT_TRUE(Suspended(root)) << "its old place is no longer where it is";

  root.GetTransform().SetPosition(Vec3(0));  // moved back while suspended
  Frame({{offset, 500}});
  EXPECT_TRUE(Suspended(root)) << "a suspended part is judged where it was suspended";
  Frame({{Vec3(1000, 0, 0) + offset, 0}});
  ASSERT_FALSE(Suspended(root)) << "resumed by an observer of its held place";
  Frame({{offset, 0}});
  EXPECT_FALSE(Suspended(root)) << "awake again, it is followed from where its root stands";
  Frame({{Vec3(1000, 0, 0) + offset, 500}});
  EXPECT_TRUE(Suspended(root));
}

// A root destroyed under the suspension: nothing touches it again, and the count forgets it,
// whether the next call is an Apply or a Clear.
TEST_F(Suspension, ARootDestroyedWhileSuspendedLeavesTheCount) {
  for (const bool clearFirst : {false, true}) {
    SCOPED_TRACE(clearFirst ? "Clear next" : "Apply next");
    suspension.Clear();
    SceneObject& gone = AddPart(Vec3(0, 0, 2000), 50);
    SceneObject& kept = AddPart(Vec3(0, 0, 4000), 50);
    SceneObject& awake = AddPart(Vec3(0), 50);
    Frame({{Vec3(0), 100}});
    ASSERT_EQ(suspension.SuspendedCount(), 2u);
    world.Destroy(gone);
    world.Step(0.01f);  // gone at the end of the frame
    if (clearFirst) {
      suspension.Clear();
      EXPECT_EQ(suspension.SuspendedCount(), 0u);
      EXPECT_FALSE(Suspended(kept));
      world.Destroy(kept);
      world.Destroy(awake);
      world.Step(0.01f);
      continue;
    }
    Frame({{Vec3(0), 100}});
    EXPECT_EQ(suspension.SuspendedCount(), 1u) << "only the one still alive";
    EXPECT_TRUE(Suspended(kept));
    EXPECT_FALSE(Suspended(awake));
    Frame({});  // everything resumes: the count must not go below zero
    EXPECT_EQ(suspension.SuspendedCount(), 0u);
    EXPECT_FALSE(Suspended(kept));
    Frame({{Vec3(0), 100}});
    EXPECT_EQ(suspension.SuspendedCount(), 1u);
    EXPECT_EQ(suspension.PartCount(), 3u);
    world.Destroy(kept);
    world.Destroy(awake);
    world.Step(0.01f);
  }
}

// Clear resumes every part still alive, forgets them all, and forgets the observers heard
// so far too: they spoke for parts that are gone.
TEST_F(Suspension, ClearResumesWhatIsAliveAndForgetsEverything) {
  SceneObject& a = AddPart(Vec3(0, 0, 2000), 50);
  SceneObject& b = AddPart(Vec3(0, 0, 3000), 50);
  SceneObject& gone = AddPart(Vec3(0, 0, 4000), 50);
  Frame({{Vec3(0), 10}});
  ASSERT_EQ(suspension.SuspendedCount(), 3u);
  world.Destroy(gone);
  world.Step(0.01f);
  suspension.Observe(Vec3(0, 0, 2000), 1000);  // heard before the Clear
  suspension.Clear();
  EXPECT_EQ(suspension.PartCount(), 0u);
  EXPECT_EQ(suspension.SuspendedCount(), 0u);
  EXPECT_FALSE(Suspended(a));
  EXPECT_FALSE(Suspended(b));
  // A part of the next level, seen by this frame's observer only.
  SceneObject& next = AddPart(Vec3(0, 0, 2000), 50);
  Frame({{Vec3(0), 10}});
  EXPECT_TRUE(Suspended(next)) << "an observer from before the Clear still counted";
  // Clearing twice, or with nothing in it, is harmless.
  suspension.Clear();
  suspension.Clear();
  EXPECT_FALSE(Suspended(next));
}

// Observers heard while there is no part (a level without any, where nothing calls Apply)
// are not kept for the parts added later.
TEST_F(Suspension, ObserversHeardWithNoPartAreNotKept) {
  for (int frame = 0; frame < 100; ++frame) suspension.Observe(Vec3(0, 0, 2000), 1000);
  SceneObject& later = AddPart(Vec3(0, 0, 2000), 50);
  Frame({{Vec3(0), 10}});
  EXPECT_TRUE(Suspended(later)) << "an observer from before it was added still counted";
}

}  // namespace
}  // namespace ql
