/*
 * Checks the engine's rotation maths and its transform hierarchy. Rotations are compared by what
 * they do to a vector, since different angles, or quaternions of opposite sign, can describe the
 * same turn. Each hierarchy test builds a small object tree in its own World, changes a local or
 * world value, and reads back the side the engine has to derive.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace ql {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Euler, PositiveXPitchesForwardDownAndNegativeXTipsAFigureBackwards) {
  // A pitch of 30 degrees lowers forward by sin 30 = 0.5 and leaves cos 30 = 0.866 along +Z.
  ExpectNear(EulerToQuat({30, 0, 0}) * kForward, {0, -0.5f, 0.8660254f});
  const Vec3 up = EulerToQuat({-75, 0, 0}) * kUp;
  EXPECT_LT(up.z, -0.9f) << "head falls toward -Z, behind the figure";
  ExpectNear(EulerToQuat({0, 90, 0}) * kForward, kRight);
}

TEST(Euler, AppliesZThenXThenY) {
  const Quat composed = EulerToQuat({20, 30, 40});
  // The rightmost factor reaches the vector first, so this product turns about Z, then X, then Y.
  const Quat manual = EulerToQuat({0, 30, 0}) * EulerToQuat({20, 0, 0}) * EulerToQuat({0, 0, 40});
  ExpectNear(composed * Vec3(1, 2, 3), manual * Vec3(1, 2, 3));
}

TEST(Euler, RoundTripsThroughQuaternions) {
  const Vec3 cases[] = {{10, 20, 30}, {-75, 0, 0}, {0, 270, 0},
                        {45, 45, 45}, {89, 10, 0}, {350, 5, 180}};
  for (const Vec3& e : cases) {
    const Quat q = EulerToQuat(e);
    const Quat back = EulerToQuat(QuatToEuler(q));
    ExpectNear(back * Vec3(0.3f, 0.7f, 1.1f), q * Vec3(0.3f, 0.7f, 1.1f), 1e-3f);
  }
}

TEST(Transform, ChildFollowsParentAndReparentingKeepsTheWorldPose) {
  World world;
  SceneObject& parent = world.CreateObject("p");
  SceneObject& child = world.CreateObject("c", &parent);
  parent.GetTransform().SetLocalPosition({10, 0, 0});
  parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
  parent.GetTransform().SetLocalScale({2, 2, 2});
  child.GetTransform().SetLocalPosition({0, 0, 1});
  // The parent doubles (0, 0, 1) to (0, 0, 2), its yaw turns that to (2, 0, 0), and its position
  // adds 10 on x.
  ExpectNear(child.GetTransform().Position(), {12, 0, 0});
  ExpectNear(child.GetTransform().Forward(), kRight);

  child.GetTransform().SetParent(nullptr);
  ExpectNear(child.GetTransform().Position(), {12, 0, 0});
  ExpectNear(child.GetTransform().LossyScale(), {2, 2, 2});

  child.GetTransform().SetParent(&parent.GetTransform());
  ExpectNear(child.GetTransform().LocalPosition(), {0, 0, 1});
  child.GetTransform().SetPosition({10, 5, 0});
  // The world offset from the parent is (0, 5, 0); the yaw leaves y alone and the scale of 2
  // halves it.
  ExpectNear(child.GetTransform().LocalPosition(), {0, 2.5f, 0});
  child.GetTransform().SetParent(&parent.GetTransform(), false);
  ExpectNear(child.GetTransform().Position(), {10, 5, 0});
}

TEST(Transform, WorldPoseIsRecomputedAfterAChangeHigherUp) {
  World world;
  SceneObject& a = world.CreateObject("a");
  SceneObject& b = world.CreateObject("b", &a);
  SceneObject& c = world.CreateObject("c", &b);
  c.GetTransform().SetLocalPosition({0, 1, 0});
  // Reading the pose before the change matters: a cached value that was not invalidated would
  // resurface in the later checks.
  ExpectNear(c.GetTransform().Position(), {0, 1, 0});
  const unsigned version = c.GetTransform().WorldVersion();
  a.GetTransform().SetLocalPosition({0, 0, 5});
  EXPECT_NE(c.GetTransform().WorldVersion(), version);
  ExpectNear(c.GetTransform().Position(), {0, 1, 5});
  b.GetTransform().SetLocalPosition({1, 0, 0});
  ExpectNear(c.GetTransform().Position(), {1, 1, 5});
}

TEST(Transform, SiblingOrderAndPathLookups) {
  World world;
  SceneObject& root = world.CreateObject("root");
  SceneObject& a = world.CreateObject("a", &root);
  SceneObject& b = world.CreateObject("b", &root);
  SceneObject& c = world.CreateObject("c", &root);
  world.CreateObject("deep", &b);
  EXPECT_EQ(c.GetTransform().SiblingIndex(), 2);
  c.GetTransform().SetAsFirstSibling();
  EXPECT_EQ(root.GetTransform().Child(0), &c.GetTransform());
  EXPECT_EQ(a.GetTransform().SiblingIndex(), 1);
  // An index past the end is clamped: the order c, a, b becomes c, b, a.
  a.GetTransform().SetSiblingIndex(99);
  EXPECT_EQ(a.GetTransform().SiblingIndex(), 2);
  EXPECT_EQ(root.GetTransform().Find("b/deep")->Object().Name(), "deep");
  EXPECT_EQ(root.GetTransform().Find("b/missing"), nullptr);
  EXPECT_EQ(root.GetTransform().FindDeep("deep")->Object().Name(), "deep");
}

TEST(Transform, ParentingUnderOwnDescendantIsRefused) {
  World world;
  SceneObject& a = world.CreateObject("a");
  SceneObject& b = world.CreateObject("b", &a);
  // This would close a loop between a and b, so neither link may change.
  a.GetTransform().SetParent(&b.GetTransform());
  EXPECT_EQ(a.GetTransform().Parent(), nullptr);
  EXPECT_EQ(b.GetTransform().Parent(), &a.GetTransform());
}

}  // namespace
}  // namespace ql
