// Hinge joints: a chain hangs from the world and falls apart where a link is destroyed.
#include "tests/physics/physics_fixture.h"

namespace ql::test {
namespace {

class ChainTest : public PhysicsTest {
 protected:
  static constexpr int kLinks = 5;
  // Links 4 units long hanging straight down from a hook at (0, 50, 0), hinged about x.
  void BuildChain() {
    for (int i = 0; i < kLinks; ++i) {
      SceneObject& link = Object("Link" + std::to_string(i), {0, 48 - 4.0f * i, 0});
      link.AddComponent<CapsuleCollider>().SetHeight(4);
      RigidBody& body = link.AddComponent<RigidBody>();
      auto& joint = link.AddComponent<HingeJoint>();
      joint.SetAnchor({0, 2, 0});
      joint.SetAxis({1, 0, 0});
      if (i > 0) joint.SetConnectedBody(links[i - 1]);
      links.push_back(&body);
    }
    // A sideways shove, so hanging is tested rather than balancing.
    links.back()->AddForce({0, 0, 20}, ForceMode::VelocityChange);
  }
  float Y(int i) const { return links[static_cast<std::size_t>(i)]->GetTransform().Position().y; }
  std::vector<RigidBody*> links;
};

TEST_F(ChainTest, ChainHangsFromItsHook) {
  BuildChain();
  Seconds(3);
  for (int i = 0; i < kLinks; ++i) {
    SCOPED_TRACE(i);
    // Every link keeps its distance along the chain: never more than its length per link.
    const Vec3 p = links[static_cast<std::size_t>(i)]->GetTransform().Position();
    EXPECT_LE(glm::length(p - Vec3(0, 50, 0)), 4.0f * i + 2 + 0.1f);
    EXPECT_GT(p.y, 50 - 4.0f * i - 2 - 0.2f - 4.0f * i);
    EXPECT_TRUE(links[static_cast<std::size_t>(i)]->Object().Get<HingeJoint>()->IsConnected());
  }
  // Hanging below the hook, not fallen.
  EXPECT_LT(Y(kLinks - 1), 50);
  EXPECT_GT(Y(kLinks - 1), 50 - 4.0f * kLinks);
}

TEST_F(ChainTest, DestroyingALinkFreesTheLinksBelow) {
  BuildChain();
  Seconds(2);
  const float above = Y(1);
  world.Destroy(links[2]->Object());
  Steps(1);
  EXPECT_FALSE(links[3]->Object().Get<HingeJoint>()->IsConnected());
  EXPECT_TRUE(links[4]->Object().Get<HingeJoint>()->IsConnected());
  const float before = Y(3);
  Seconds(1);
  // Free fall for a second under 98 units/s²: far below; the two links left hang on.
  EXPECT_LT(Y(3), before - 30);
  EXPECT_LT(Y(4), before - 30);
  EXPECT_NEAR(Y(1), above, 2);
  EXPECT_TRUE(links[1]->Object().Get<HingeJoint>()->IsConnected());
}

TEST_F(ChainTest, DestroyingOnlyAJointFreesItsLink) {
  BuildChain();
  Seconds(1);
  world.Destroy(*links[3]->Object().Get<HingeJoint>());
  const float before = Y(3);
  Steps(1);
  Seconds(1);
  EXPECT_LT(Y(3), before - 30);
  EXPECT_GT(Y(2), 50 - 4.0f * 3);
}

TEST_F(PhysicsTest, HingeLimitsHoldTheAngle) {
  // A door on a vertical hinge, pushed hard: it stops at its 30 degree limit.
  SceneObject& door = Object("Door", {2, 0, 0});
  door.AddComponent<BoxCollider>().SetSize({4, 6, 0.2f});
  RigidBody& body = door.AddComponent<RigidBody>();
  body.SetUseGravity(false);
  auto& hinge = door.AddComponent<HingeJoint>();
  hinge.SetAnchor({-2, 0, 0});
  hinge.SetAxis({0, 1, 0});
  hinge.SetLimits(-30, 30);
  Steps(1);
  body.AddForceAtPosition({0, 0, 5}, {4, 0, 0}, ForceMode::Impulse);
  float widest = 0;
  for (int i = 0; i < 60; ++i) {
    Steps(1);
    widest = std::max(widest, std::abs(hinge.Angle()));
  }
  EXPECT_LE(widest, 34);  // a soft stop gives a little
  EXPECT_GT(widest, 25);
  // The hinge side stays put.
  EXPECT_NEAR(glm::length(door.GetTransform().TransformPoint({-2, 0, 0})), 0, 0.05f);
}

}  // namespace
}  // namespace ql::test
