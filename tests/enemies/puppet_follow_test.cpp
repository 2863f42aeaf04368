// PuppetFollow: a part kept level with its target while following, and left where it was
// once EndFollow stops it (StartFollow does not resume).
#include "game/enemies/puppet_follow.h"

#include <gtest/gtest.h>

#include "game/register_game_types.h"

namespace ql::test {
namespace {

struct FollowWorld : ::testing::Test {
  World world;
  SceneObject* root = nullptr;
  SceneObject* target = nullptr;
  PuppetFollow* follow = nullptr;

  void SetUp() override {
    RegisterGameTypes();
    root = &world.CreateObject("Character");
    target = &world.CreateObject("Hips", root);
    SceneObject& part = world.CreateObject("Shadow", root);
    // Starting at height 3 tells a part that never followed, still at (0, 3, 0), from one that
    // did, which ends at height 0.
    part.GetTransform().SetLocalPosition({0, 3, 0});
    follow = &part.AddComponent<PuppetFollow>();
    follow->followTarget = target;
    follow->ShouldFollow = true;
  }
  // Steps one frame after the move, so the part has had its chance to follow before a test reads
  // its position.
  void MoveTarget(Vec3 local) {
    target->GetTransform().SetLocalPosition(local);
    world.Step(1.0f / 60);
  }
  Vec3 Part() const { return follow->GetTransform().LocalPosition(); }
};

TEST_F(FollowWorld, FollowsTheTargetsGroundPositionAtHeightZero) {
  // The target's x and z come through while its height 9 is dropped, giving (4, 0, -2); the second
  // move does the same from below ground, at -5.
  MoveTarget({4, 9, -2});
  EXPECT_EQ(Part(), Vec3(4, 0, -2));
  MoveTarget({-1, -5, 7});
  EXPECT_EQ(Part(), Vec3(-1, 0, 7));
}

TEST_F(FollowWorld, EndFollowLeavesThePartWhereItWasAndStartFollowDoesNotResume) {
  MoveTarget({4, 9, -2});
  follow->EndFollow();
  MoveTarget({10, 0, 10});
  EXPECT_EQ(Part(), Vec3(4, 0, -2));
  // The call by name is answered, yet the flag stays false and the next move is ignored.
  EXPECT_TRUE(follow->Object().SendCall("StartFollow"));
  MoveTarget({20, 0, 20});
  EXPECT_EQ(Part(), Vec3(4, 0, -2));
  EXPECT_FALSE(follow->ShouldFollow);
}

TEST_F(FollowWorld, OffByDefaultAndWithoutATargetTheLocalPositionStays) {
  follow->ShouldFollow = false;
  MoveTarget({4, 9, -2});
  EXPECT_EQ(Part(), Vec3(0, 3, 0)) << "ShouldFollow is authored off";
  follow->ShouldFollow = true;
  // With the flag on again, only the missing target can hold the part at its starting place.
  follow->followTarget.Reset();
  MoveTarget({4, 9, -2});
  EXPECT_EQ(Part(), Vec3(0, 3, 0));
}

}  // namespace
}  // namespace ql::test
