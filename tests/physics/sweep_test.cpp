// Fast movers: an arrow 0.3 units wide never passes anything without its enter callback,
// whatever the speed, thickness or where within a step it meets it, and meets things in
// order along one step.
#include "tests/physics/physics_fixture.h"

namespace ql::test {
namespace {

class SweepTest : public PhysicsTest {
 protected:
  RigidBody& Arrow(const Vec3& position, float speed, bool trigger) {
    SceneObject& arrow = Object("Arrow", position);
    auto& shaft = arrow.AddComponent<BoxCollider>();
    shaft.SetSize({0.3f, 0.3f, 3});
    shaft.SetTrigger(trigger);
    RigidBody& body = arrow.AddComponent<RigidBody>();
    body.SetUseGravity(false);
    body.SetFastMover(true);
    body.SetVelocity({0, 0, speed});
    Log(arrow, "arrow");
    return body;
  }
  enum class Target { Box, Pane, StaticLimb, DynamicLimb };
  SceneObject& Place(Target target, float z) {
    switch (target) {
      case Target::Box: return StaticBox("Target", {0, 0, z}, {1, 1, 1});
      case Target::Pane: return StaticBox("Target", {0, 0, z}, {3, 3, 0.05f});
      default: {
        SceneObject& limb = Object("Target", {0, 0, z});
        auto& capsule = limb.AddComponent<CapsuleCollider>();
        capsule.SetRadius(0.4f);
        capsule.SetHeight(3);
        capsule.SetAxis(CapsuleAxis::X);
        RigidBody& body = limb.AddComponent<RigidBody>();
        body.SetUseGravity(false);
        body.SetKinematic(target == Target::StaticLimb);
        return limb;
      }
    }
  }
};

TEST_F(SweepTest, FastTriggerArrowsNeverPassThroughUnseen) {
  const float speeds[] = {100, 300, 600, 1000};
  const Target targets[] = {Target::Box, Target::Pane, Target::StaticLimb, Target::DynamicLimb};
  const float phases[] = {0, 0.31f, 0.77f};  // where within a step the target is met
  for (float speed : speeds) {
    for (Target target : targets) {
      for (float phase : phases) {
        SCOPED_TRACE(testing::Message() << "speed " << speed << " target " << static_cast<int>(target) << " phase "
                                        << phase);
        journal.clear();
        SceneObject& t = Place(target, 0);
        const float start = -30 - phase * speed * kStep;
        RigidBody& arrow = Arrow({0, 0, start}, speed, true);
        Steps(static_cast<int>(70 / (speed * kStep)) + 3);
        EXPECT_GT(arrow.GetTransform().Position().z, 20);  // flew on through
        Journal seen = Folded(journal, "arrow:");
        std::erase(seen, "arrow: trigger stay Target");  // slow arrows overlap for a few steps
        EXPECT_EQ(seen, (Journal{"arrow: trigger enter Target", "arrow: trigger exit Target"}))
            << "passed the target unseen or more than once";
        EXPECT_EQ(Count(journal, "arrow: trigger enter Target"), 1);
        world.Destroy(t);
        world.Destroy(arrow.Object());
        Steps(1);
      }
    }
  }
}

TEST_F(SweepTest, FastSolidArrowsStopAtWhatTheyHit) {
  for (float speed : {300.0f, 600.0f, 1000.0f}) {
    for (Target target : {Target::Box, Target::Pane}) {
      SCOPED_TRACE(testing::Message() << "speed " << speed << " target " << static_cast<int>(target));
      journal.clear();
      SceneObject& t = Place(target, 0);
      RigidBody& arrow = Arrow({0, 0, -30.7f}, speed, false);
      Steps(20);
      EXPECT_EQ(Count(journal, "arrow: collision enter Target"), 1);
      // The tip never got past the target's far face.
      EXPECT_LT(arrow.GetTransform().Position().z + 1.5f, target == Target::Box ? 0.5f : 0.025f);
      EXPECT_GT(arrow.GetTransform().Position().z, -40);
      world.Destroy(t);
      world.Destroy(arrow.Object());
      Steps(1);
    }
  }
}

TEST_F(SweepTest, ContactsAlongOneStepArriveInTheOrderMet) {
  // Pane, box and limb all lie within one step of a 600 units/s arrow.
  StaticBox("Pane", {0, 0, 0}, {3, 3, 0.05f});
  StaticBox("Box", {0, 0, 3}, {1, 1, 1});
  SceneObject& limb = Object("Limb", {0, 0, 6});
  auto& capsule = limb.AddComponent<CapsuleCollider>();
  capsule.SetRadius(0.4f);
  capsule.SetAxis(CapsuleAxis::X);
  limb.AddComponent<RigidBody>().SetKinematic(true);
  std::vector<float> metAt;
  RigidBody& arrow = Arrow({0, 0, -3}, 600, true);
  arrow.Object().Get<ContactLog>()->onTriggerEnter = [&](ContactLog& log, Collider&) {
    metAt.push_back(log.GetTransform().Position().z);  // where the arrow stands for the callback
  };
  Steps(1);
  EXPECT_EQ(journal, (Journal{"arrow: trigger enter Pane", "arrow: trigger enter Box", "arrow: trigger enter Limb"}));
  ASSERT_EQ(metAt.size(), 3u);
  EXPECT_NEAR(metAt[0] + 1.5f, -0.025f + 0.2f, 0.05f);
  EXPECT_NEAR(metAt[1] + 1.5f, 2.5f + 0.2f, 0.05f);
  EXPECT_NEAR(metAt[2] + 1.5f, 5.6f + 0.2f, 0.05f);
  // Nothing stopped it: after the callbacks it stands at its end-of-step pose.
  EXPECT_NEAR(arrow.GetTransform().Position().z, -3 + 600 * kStep, 1e-3);
}

}  // namespace
}  // namespace ql::test
