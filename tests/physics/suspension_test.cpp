// Suspended physics: a body, collider or joint of a suspended object leaves the simulation;
// a body comes back where its transform then stands with its velocities, and a hinge comes
// back with the frames and limits it was made with.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <utility>

#include "tests/physics/physics_fixture.h"

namespace ql::test {
namespace {

class SuspendedPhysics : public PhysicsTest {
 protected:
  int Constraints() { return physics.Bullet().getNumConstraints(); }
  // The object whose collider a straight-down ray from high above `point` meets first.
  SceneObject* Below(const Vec3& point) {
    const auto hit = physics.Raycast(point + Vec3(0, 100, 0), {0, -1, 0}, 200,
                                     kDefaultRaycastLayers, TriggerHits::Hit);
    return hit ? hit->object : nullptr;
  }
};

TEST_F(SuspendedPhysics, BodyComesBackWhereItsTransformStandsWithItsVelocities) {
  SceneObject& ball = Object("Ball", {0, 0, 0});
  ball.AddComponent<SphereCollider>().SetRadius(0.5f);
  RigidBody& body = ball.AddComponent<RigidBody>();
  // A part below the body: it must come back on the body, not as scenery. On the spin
  // axis, so that the object's origin moves with the centre of mass.
  SceneObject& arm = Object("Arm", {0, 0, 3}, &ball);
  arm.AddComponent<BoxCollider>().SetSize({1, 1, 1});
  const Vec3 velocity(4, 10, 0);
  const Vec3 spin(0, 0, 2);
  body.SetVelocity(velocity);
  body.SetAngularVelocity(spin);
  Steps(1);
  ASSERT_EQ(physics.BodyCount(), 1u);
  const Vec3 suspendedAt = ball.GetTransform().Position();
  const Quat turnedTo = ball.GetTransform().Rotation();
  const Vec3 v0 = body.Velocity();
  const Vec3 w0 = body.AngularVelocity();

  ball.SetSuspended(true);
  EXPECT_EQ(physics.BodyCount(), 0u);
  EXPECT_EQ(Below(suspendedAt), nullptr);
  EXPECT_EQ(Below(arm.GetTransform().Position()), nullptr);
  Steps(20);
  EXPECT_EQ(ball.GetTransform().Position(), suspendedAt) << "it neither falls nor drifts";
  EXPECT_EQ(ball.GetTransform().Rotation(), turnedTo);
  EXPECT_EQ(body.Velocity(), v0);
  EXPECT_EQ(body.AngularVelocity(), w0);
  EXPECT_EQ(physics.BodyCount(), 0u);

  // Moved while away: it comes back from there.
  const Vec3 movedTo(50, 20, 0);
  ball.GetTransform().SetPosition(movedTo);
  Steps(2);
  ball.SetSuspended(false);
  EXPECT_EQ(physics.BodyCount(), 1u);
  Steps(1);
  const Vec3 v1 = v0 + physics.Gravity() * kStep;
  EXPECT_NEAR(glm::length(body.Velocity() - v1), 0, 1e-3f);
  const Vec3 w1 = w0 * std::exp(-body.AngularDrag() * kStep);
  EXPECT_NEAR(glm::length(body.AngularVelocity() - w1), 0, 1e-4f);
  EXPECT_NEAR(glm::length(ball.GetTransform().Position() - (movedTo + v1 * kStep)), 0, 1e-3f);
  EXPECT_EQ(Below(ball.GetTransform().Position()), &ball);
  const auto hit = physics.Raycast(arm.GetTransform().Position() + Vec3(0, 100, 0), {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &arm);
  EXPECT_EQ(hit->body, &body) << "the part rides on its body again";
}

TEST_F(SuspendedPhysics, StaticColliderLeavesQueriesAndContactsUntilResumed) {
  for (bool trigger : {false, true}) {
    SCOPED_TRACE(trigger ? "trigger" : "solid");
    journal.clear();
    SceneObject& floor = StaticBox("Floor", {0, -1, 0}, {20, 2, 20}, trigger);
    Log(floor, "floor");
    // Solid: resting on it, asleep. Trigger: floating inside it.
    RigidBody& ball = DynamicSphere("Ball", {0, trigger ? -1.0f : 0.5f, 0});
    ball.SetUseGravity(!trigger);
    Log(ball.Object(), "ball");
    Seconds(3);
    ASSERT_EQ(Below({5, 0, 5}), &floor);
    if (!trigger) {
      ASSERT_TRUE(ball.IsSleeping());
    }
    const std::uint64_t scenery = physics.SceneryVersion(kAllLayers, TriggerHits::Hit);

    floor.SetSuspended(true);
    EXPECT_EQ(Below({5, 0, 5}), nullptr);
    EXPECT_NE(physics.SceneryVersion(kAllLayers, TriggerHits::Hit), scenery);
    Steps(10);
    if (trigger) {
      // The ball hears the contact end; the suspended floor hears nothing.
      EXPECT_EQ(Folded(journal, "ball:"),
                (Journal{"ball: trigger enter Floor", "ball: trigger stay Floor",
                         "ball: trigger exit Floor"}));
      EXPECT_EQ(Count(journal, "floor: trigger exit Ball"), 0);
    } else {
      EXPECT_LT(ball.GetTransform().Position().y, 0.0f) << "woken, it falls through";
    }
    const std::size_t heard = journal.size();
    Steps(10);
    EXPECT_EQ(journal.size(), heard);

    floor.SetSuspended(false);
    EXPECT_EQ(Below({5, 0, 5}), &floor);
    if (trigger) {
      Steps(2);
      EXPECT_EQ(Count(journal, "ball: trigger enter Floor"), 2) << "in touch again";
      EXPECT_EQ(Count(journal, "floor: trigger enter Ball"), 2);
    }

    // Disabled while suspended, it stays out after the resume; enabled, it is back.
    Collider& box = *floor.Get<Collider>();
    floor.SetSuspended(true);
    box.SetEnabled(false);
    floor.SetSuspended(false);
    Steps(1);
    EXPECT_EQ(Below({5, 0, 5}), nullptr);
    floor.SetSuspended(true);
    box.SetEnabled(true);
    Steps(1);
    EXPECT_EQ(Below({5, 0, 5}), nullptr) << "enabled while suspended: still out";
    floor.SetSuspended(false);
    EXPECT_EQ(Below({5, 0, 5}), &floor);

    world.Destroy(floor);
    world.Destroy(ball.Object());
    Steps(1);
  }
}

// Two doors, each on a vertical hinge to a kinematic frame, limited to ±30° and pushed open
// against the limit. One door is suspended while both frames are carried sideways. It must
// come back on its own frame's hinge with the frames and limits the joint was made with, as
// its twin that ran all along; a joint made afresh on resume would hold it where it stood.
TEST_F(SuspendedPhysics, HingeKeepsItsFramesAndLimitsThroughASuspension) {
  struct Door {
    RigidBody* frame;
    RigidBody* body;
    HingeJoint* hinge;
  };
  auto makeDoor = [&](const std::string& name, const Vec3& hingeAt) {
    SceneObject& post = Object(name + "Frame", hingeAt);
    auto& jamb = post.AddComponent<BoxCollider>();
    jamb.SetSize({0.4f, 6, 0.4f});
    jamb.SetCentre({-0.4f, 0, 0});
    RigidBody& frame = post.AddComponent<RigidBody>();
    frame.SetKinematic(true);
    SceneObject& o = Object(name, hingeAt + Vec3(2, 0, 0));
    o.AddComponent<BoxCollider>().SetSize({4, 6, 0.2f});
    RigidBody& body = o.AddComponent<RigidBody>();
    body.SetUseGravity(false);
    body.SetAngularDrag(2);
    auto& hinge = o.AddComponent<HingeJoint>();
    hinge.SetAnchor({-2, 0, 0});
    hinge.SetAxis({0, 1, 0});
    hinge.SetConnectedBody(&frame);
    hinge.SetLimits(-30, 30);
    return Door{&frame, &body, &hinge};
  };
  Door doors[] = {makeDoor("Door", {0, 0, 0}), makeDoor("Twin", {40, 0, 0})};
  Door& door = doors[0];
  Door& twin = doors[1];
  // Steady force on the free edges towards -z or +z (not on a suspended door).
  auto push = [&](float direction, int steps) {
    for (int i = 0; i < steps; ++i) {
      for (Door& d : doors) {
        if (d.body->IsSuspended()) continue;
        d.body->AddForceAtPosition({0, 0, direction * 40},
                                   d.body->GetTransform().TransformPoint({2, 0, 0}));
      }
      Steps(1);
    }
  };
  // The door's opening about its own hinge side, in degrees.
  auto opening = [](const Door& d) {
    const Transform& t = d.body->GetTransform();
    const Vec3 edge = t.TransformPoint({2, 0, 0}) - t.TransformPoint({-2, 0, 0});
    return glm::degrees(std::atan2(-edge.z, edge.x));
  };
  // How far the door's hinge side is from its frame's hinge line.
  auto offHinge = [](const Door& d) {
    return glm::length(d.body->GetTransform().TransformPoint({-2, 0, 0}) -
                       d.frame->GetTransform().Position());
  };
  auto frames = [&](const Door& d) {
    for (int i = 0; i < Constraints(); ++i) {
      auto& c = static_cast<btHingeConstraint&>(*physics.Bullet().getConstraint(i));
      if (c.getRigidBodyA().getUserPointer() == d.body)
        return std::pair(c.getAFrame(), c.getBFrame());
    }
    ADD_FAILURE() << "no constraint in the simulation for this door";
    return std::pair(btTransform::getIdentity(), btTransform::getIdentity());
  };
  auto same = [](const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length() < 1e-5f &&
           (a.getBasis().getColumn(0) - b.getBasis().getColumn(0)).length() < 1e-5f &&
           (a.getBasis().getColumn(2) - b.getBasis().getColumn(2)).length() < 1e-5f;
  };

  Steps(1);
  push(1, 80);
  ASSERT_EQ(Constraints(), 2);
  const float bent = opening(twin);
  ASSERT_GT(std::abs(bent), 25.0f) << "pushed against its limit";
  EXPECT_NEAR(opening(door), bent, 1.0f);
  EXPECT_NEAR(door.hinge->Angle(), twin.hinge->Angle(), 1.0f);
  const auto [madeA, madeB] = frames(door);

  door.body->Object().SetSuspended(true);
  EXPECT_EQ(Constraints(), 1);
  EXPECT_TRUE(door.hinge->IsConnected()) << "parked, not freed";
  for (int i = 0; i < 30; ++i) {
    for (Door& d : doors) d.frame->GetTransform().Translate({0, 0, 0.1f});
    push(1, 1);
  }
  door.body->Object().SetSuspended(false);
  Steps(1);
  ASSERT_EQ(Constraints(), 2);
  const auto [backA, backB] = frames(door);
  EXPECT_TRUE(same(backA, madeA));
  EXPECT_TRUE(same(backB, madeB));
  EXPECT_NEAR(door.hinge->Angle(), twin.hinge->Angle(), 2.0f) << "the same zero as before";

  // Pushed further open, then all the way the other way: both stop at the same limits, on
  // their frames' hinges.
  push(1, 80);
  EXPECT_NEAR(opening(door), opening(twin), 2.0f);
  EXPECT_NEAR(opening(door), bent, 4.0f);
  push(-1, 120);
  EXPECT_NEAR(opening(door), opening(twin), 2.0f);
  EXPECT_NEAR(opening(door), -bent, 4.0f);
  for (const Door& d : doors) EXPECT_LT(offHinge(d), 0.1f) << d.body->Object().Name();
}

// A block hangs from a kinematic post by a hinge on the block, connected to the post.
class HangingBlock : public SuspendedPhysics {
 protected:
  HangingBlock() { Build(); }
  void Build() {
    post = &DynamicBox("Post", {0, 10, 0}, {1, 1, 1});
    post->SetKinematic(true);
    block = &DynamicBox("Block", {0, 6, 0}, {1, 4, 1});
    hinge = &block->Object().AddComponent<HingeJoint>();
    hinge->SetAnchor({0, 2.5f, 0});
    hinge->SetAxis({1, 0, 0});
    hinge->SetConnectedBody(post);
    Seconds(0.5f);
  }
  // How far the block's hinge point is from where the post holds it.
  float Gap() const {
    return glm::length(block->GetTransform().TransformPoint({0, 2.5f, 0}) - Vec3(0, 8.5f, 0));
  }
  float BlockY() const { return block->GetTransform().Position().y; }

  RigidBody* post = nullptr;
  RigidBody* block = nullptr;
  HingeJoint* hinge = nullptr;
};

TEST_F(HangingBlock, JointWaitsWhileEitherOfItsTwoObjectsIsSuspended) {
  ASSERT_EQ(Constraints(), 1);
  ASSERT_LT(Gap(), 0.05f);
  for (bool suspendPost : {true, false}) {
    SCOPED_TRACE(suspendPost ? "the connected body's object suspended"
                             : "the joint's object suspended");
    SceneObject& away = (suspendPost ? post : block)->Object();
    const float y = BlockY();
    away.SetSuspended(true);
    EXPECT_EQ(Constraints(), 0);
    EXPECT_TRUE(hinge->IsConnected());
    Steps(10);
    if (suspendPost) {
      EXPECT_LT(BlockY(), y - 0.5f) << "the block runs on, let go";
    } else {
      EXPECT_EQ(BlockY(), y) << "the block stands still";
    }
    away.SetSuspended(false);
    Steps(1);
    EXPECT_EQ(Constraints(), 1);
    Seconds(2);
    EXPECT_LT(Gap(), 0.1f) << "held at the same point again";
    EXPECT_GT(BlockY(), 5);
  }
  // Both suspended, and resumed one after the other.
  post->Object().SetSuspended(true);
  block->Object().SetSuspended(true);
  post->Object().SetSuspended(false);
  Steps(2);
  EXPECT_EQ(Constraints(), 0);
  block->Object().SetSuspended(false);
  Steps(1);
  EXPECT_EQ(Constraints(), 1);
  Seconds(1);
  EXPECT_LT(Gap(), 0.1f);
}

// Disabling or destroying a parked joint or one of its bodies frees the joint as it would
// unsuspended; nothing comes back on resume, and nothing is left pointing at what is gone.
TEST_F(HangingBlock, DisablingOrDestroyingWhileParkedFreesTheJoint) {
  struct Parts {
    World& world;
    RigidBody& post;
    RigidBody& block;
    HingeJoint& hinge;
  };
  struct Case {
    const char* name;
    bool suspendPost;  // else the block
    std::function<void(const Parts&)> act;
  };
  const Case cases[] = {
      {"joint disabled", false, [](const Parts& p) { p.hinge.SetEnabled(false); }},
      {"joint destroyed", false, [](const Parts& p) { p.world.Destroy(p.hinge); }},
      {"block's body disabled", false, [](const Parts& p) { p.block.SetEnabled(false); }},
      {"block deactivated", false, [](const Parts& p) { p.block.Object().SetActive(false); }},
      {"block destroyed", false, [](const Parts& p) { p.world.Destroy(p.block.Object()); }},
      {"post's body disabled", true, [](const Parts& p) { p.post.SetEnabled(false); }},
      {"post deactivated", true, [](const Parts& p) { p.post.Object().SetActive(false); }},
      {"post destroyed", true, [](const Parts& p) { p.world.Destroy(p.post.Object()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Constraints(), 1);
    Ref<SceneObject> away(&(c.suspendPost ? post : block)->Object());
    Ref<HingeJoint> joint(hinge);
    Ref<RigidBody> held(block);
    away->SetSuspended(true);
    c.act(Parts{world, *post, *block, *hinge});
    Steps(1);
    if (joint) {
      EXPECT_FALSE(joint->IsConnected()) << "freed";
    }
    if (away) away->SetSuspended(false);
    Steps(1);
    EXPECT_EQ(Constraints(), 0);
    if (joint) {
      EXPECT_FALSE(joint->IsConnected()) << "not made again on resume";
    }
    if (held && held->IsRunning()) {
      const float y = BlockY();
      Steps(10);
      EXPECT_LT(BlockY(), y - 0.5f) << "free, it falls";
    }
    // Everything back on: a joint freed by its own side is made again, one whose connected
    // body went is not (as without suspension).
    for (SceneObject* o : world.Roots()) o->SetActive(true);
    for (RigidBody* b : world.FindAll<RigidBody>()) b->SetEnabled(true);
    for (HingeJoint* h : world.FindAll<HingeJoint>()) h->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(Constraints(), c.suspendPost || !joint || !held ? 0 : 1);
    for (SceneObject* o : world.Roots()) world.Destroy(*o);
    Steps(1);
    ASSERT_EQ(physics.BodyCount(), 0u);
    Build();
  }
}

// Changed while its object is suspended, a joint comes back as it was last set up, not as
// it was parked.
TEST_F(HangingBlock, JointChangedWhileSuspendedComesBackAsChanged) {
  RigidBody& other = DynamicBox("Other", {0, 10, 5}, {1, 1, 1});
  other.SetKinematic(true);
  Steps(1);
  block->Object().SetSuspended(true);
  hinge->SetConnectedBody(&other);
  block->Object().SetSuspended(false);
  Steps(1);
  ASSERT_EQ(Constraints(), 1);
  const btTypedConstraint& made = *physics.Bullet().getConstraint(0);
  EXPECT_EQ(made.getRigidBodyB().getUserPointer(), &other);

  block->Object().SetSuspended(true);
  hinge->SetAnchor({0, -2, 0});
  block->Object().SetSuspended(false);
  Steps(1);
  ASSERT_EQ(Constraints(), 1);
  const auto& rebuilt = static_cast<const btHingeConstraint&>(*physics.Bullet().getConstraint(0));
  EXPECT_NEAR(rebuilt.getAFrame().getOrigin().y(), -2, 1e-4f);
}

// A joint made (or made again) while the body it connects to is suspended has nothing to
// hold yet: it connects once that body resumes, rather than staying free for good.
TEST_F(HangingBlock, JointMadeWhileItsConnectedBodyIsSuspendedConnectsOnResume) {
  post->Object().SetSuspended(true);
  RigidBody& second = DynamicBox("Second", {0, 6, 3}, {1, 4, 1});
  auto& late = second.Object().AddComponent<HingeJoint>();
  late.SetAnchor({0, 2.5f, 0});
  late.SetAxis({1, 0, 0});
  late.SetConnectedBody(post);
  hinge->SetAnchor({0, 2.4f, 0});  // the parked joint is made again
  Steps(5);
  EXPECT_EQ(Constraints(), 0);
  post->Object().SetSuspended(false);
  Steps(1);
  EXPECT_EQ(Constraints(), 2);
  EXPECT_TRUE(late.IsConnected());
  EXPECT_TRUE(hinge->IsConnected());
  Seconds(2);
  EXPECT_GT(second.GetTransform().Position().y, 4) << "it hangs from the post";

  // Disabled while it waits, it neither waits on nor connects.
  post->Object().SetSuspended(true);
  late.SetAnchor({0, 2.4f, 0});
  Steps(1);
  late.SetEnabled(false);
  world.Destroy(late);
  Steps(1);
  post->Object().SetSuspended(false);
  Steps(1);
  EXPECT_EQ(Constraints(), 1);
}

}  // namespace
}  // namespace ql::test
