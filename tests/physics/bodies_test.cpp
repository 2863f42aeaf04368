// Rigid bodies: integration, force modes, kinematic pushing, sleeping and waking, nested
// bodies and compounds.
#include <cmath>

#include "tests/physics/physics_fixture.h"

namespace ql::test {
namespace {

TEST_F(PhysicsTest, FallingBodyLandsWhereTheIntegrationSays) {
  const float g = physics.Gravity().y;
  ASSERT_FLOAT_EQ(g, -98.1f);
  struct Case {
    bool useGravity;
    float drag;
  };
  const Case cases[] = {{true, 0}, {false, 0}, {true, 2}};
  float x = 0;
  for (const Case& c : cases) {
    RigidBody& body = DynamicSphere("Ball", {x += 10, 500, 0});
    body.SetUseGravity(c.useGravity);
    body.SetDrag(c.drag);
    body.SetVelocity({0, 0, 0});
    const int steps = static_cast<int>(1.0f / kStep + 0.5f);
    Steps(steps);
    // Semi-implicit Euler, as the engine steps: decay, v += g dt, then y += v dt.
    double v = 0, y = 500;
    const double decay = std::exp(-c.drag * kStep);
    for (int i = 0; i < steps; ++i) {
      v = v * decay + (c.useGravity ? g : 0) * kStep;
      y += v * kStep;
    }
    SCOPED_TRACE(testing::Message() << "gravity " << c.useGravity << " drag " << c.drag);
    EXPECT_NEAR(body.GetTransform().Position().y, y, 2e-3 * std::abs(500 - y) + 1e-3);
    EXPECT_NEAR(body.Velocity().y, v, 1e-3 * std::abs(v) + 1e-4);
    if (c.useGravity && c.drag == 0) {
      // Within one step's worth of the exact parabola.
      const double t = steps * kStep;
      EXPECT_NEAR(body.GetTransform().Position().y, 500 + 0.5 * g * t * t, std::abs(g) * kStep * t);
    }
  }
}

TEST_F(PhysicsTest, SlowMotionShortensTheStepAndTheFallFollowsGameTime) {
  // Slow motion as the game does it: a quarter of the time scale and of the fixed step.
  world.Time().SetTimeScale(0.25f);
  world.Time().SetFixedDeltaTime(kStep * 0.25f);
  RigidBody& ball = DynamicSphere("Ball", {0, 500, 0});
  const int frames = static_cast<int>(1.0f / kStep + 0.5f);  // one second of real time
  Steps(frames);
  double v = 0, y = 500;
  const double dt = kStep * 0.25;
  for (int i = 0; i < frames; ++i) {
    v += physics.Gravity().y * dt;
    y += v * dt;
  }
  EXPECT_NEAR(ball.GetTransform().Position().y, y, 1e-2);
  EXPECT_NEAR(ball.Velocity().y, v, 1e-2);
  EXPECT_NEAR(ball.Velocity().y, -98.1 * 0.25 * frames * kStep, 0.01);  // a quarter of the time passed
}

TEST_F(PhysicsTest, ForceModesMatchHandComputedVelocities) {
  struct Case {
    ForceMode mode;
    Vec3 input;
    Vec3 atOnce;     // velocity straight after the call
    Vec3 afterStep;  // after one step
  };
  const float m = 2;
  const Case cases[] = {
      {ForceMode::Force, {10, 0, 0}, {0, 0, 0}, {10 / m * kStep, 0, 0}},
      {ForceMode::Acceleration, {0, 10, 0}, {0, 0, 0}, {0, 10 * kStep, 0}},
      {ForceMode::Impulse, {0, 0, 10}, {0, 0, 10 / m}, {0, 0, 10 / m}},
      {ForceMode::VelocityChange, {-10, 0, 0}, {-10, 0, 0}, {-10, 0, 0}},
  };
  for (bool asleep : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << EnumName(c.mode) << (asleep ? " on a sleeping body" : ""));
      RigidBody& body = DynamicSphere("Ball", {0, 0, 0});
      body.SetMass(m);
      body.SetUseGravity(false);
      Steps(1);
      if (asleep) {
        Seconds(3);
        ASSERT_TRUE(body.IsSleeping());
      }
      body.AddForce(c.input, c.mode);
      EXPECT_NEAR(glm::length(body.Velocity() - c.atOnce), 0, 1e-5);
      Steps(1);
      EXPECT_NEAR(glm::length(body.Velocity() - c.afterStep), 0, 1e-5);
      EXPECT_FALSE(body.IsSleeping());
      world.Destroy(body.Object());
      Steps(1);
    }
  }
}

TEST_F(PhysicsTest, KinematicBodiesIgnoreForcesAndKeepStill) {
  RigidBody& body = DynamicSphere("Post", {0, 5, 0});
  body.SetKinematic(true);
  body.AddForce({0, 100, 0}, ForceMode::VelocityChange);
  body.SetVelocity({5, 0, 0});
  Seconds(0.5f);
  EXPECT_EQ(body.GetTransform().Position(), Vec3(0, 5, 0));
  // Back to dynamic at run time: it falls at once.
  body.SetKinematic(false);
  Steps(10);
  EXPECT_LT(body.GetTransform().Position().y, 4.5f);
}

TEST_F(PhysicsTest, KinematicBodyPushesADynamicOne) {
  Ground();
  RigidBody& crate = DynamicBox("Crate", {0, 1, 0}, {2, 2, 2});
  Seconds(3);
  ASSERT_TRUE(crate.IsSleeping());  // the push must wake it
  RigidBody& pusher = DynamicBox("Pusher", {-6, 1, 0}, {2, 2, 2});
  pusher.SetKinematic(true);
  const float speed = 20;
  for (int i = 0; i < 100; ++i) {
    pusher.GetTransform().Translate({speed * kStep, 0, 0});
    Steps(1);
    // Never overlapping by more than a sliver: the pusher drives the crate ahead of it.
    EXPECT_GT(crate.GetTransform().Position().x - pusher.GetTransform().Position().x, 1.9f) << "frame " << i;
  }
  EXPECT_GT(crate.GetTransform().Position().x, 20);
  EXPECT_NEAR(crate.GetTransform().Position().y, 1, 0.1f);
  EXPECT_EQ(pusher.GetTransform().Position().y, 1);
}

// A kinematic body code leaves alone sleeps (the simulation stops refreshing its bounds and
// broadphase entry); moving it by its transform, by SetPosition or by its parent wakes it,
// and asleep it still stops what falls on it and keeps its trigger overlaps.
TEST_F(PhysicsTest, KinematicBodySleepsWhileStillAndWakesWhenMoved) {
  SceneObject& carrier = Object("Carrier", {0, 0, 0});
  RigidBody& post = DynamicBox("Post", {0, 2, 0}, {2, 2, 2});
  post.GetTransform().SetParent(&carrier.GetTransform());
  post.SetKinematic(true);
  Log(StaticBox("Zone", {0, 2, 0}, {4, 4, 4}, true), "zone");
  Steps(1);
  EXPECT_FALSE(post.IsSleeping());
  Steps(2);
  EXPECT_TRUE(post.IsSleeping());

  struct Move {
    const char* how;
    std::function<void()> move;
  };
  const Move moves[] = {
      {"transform",
       [&] {
         post.GetTransform().Translate({0.5f, 0, 0});
       }},
      {"SetPosition", [&] { post.SetPosition(post.GetTransform().Position() + Vec3(0.5f, 0, 0)); }},
      {"parent",
       [&] {
         carrier.GetTransform().Translate({0.5f, 0, 0});
       }},
  };
  float x = 0;
  for (const Move& m : moves) {
    m.move();
    x += 0.5f;
    Steps(1);
    EXPECT_FALSE(post.IsSleeping()) << m.how;
    EXPECT_NEAR(post.Position().x, x, 1e-5f) << m.how;
    Steps(3);
    EXPECT_TRUE(post.IsSleeping()) << m.how;
  }
  // Still in the trigger after sleeping through it all: no exit, stays go on.
  journal.clear();
  Steps(5);
  EXPECT_EQ(Count(journal, "zone: trigger exit Post"), 0);
  EXPECT_EQ(Count(journal, "zone: trigger stay Post"), 5);

  // A box dropped on the sleeping post lands on it; while it rests there the post stays
  // awake and keeps it awake, as a kinematic body always has; once it is gone the post
  // sleeps again.
  RigidBody& crate = DynamicBox("Crate", {x, 6, 0}, {1, 1, 1});
  Seconds(3);
  EXPECT_NEAR(crate.GetTransform().Position().y, 3.5f, 0.1f);
  EXPECT_FALSE(post.IsSleeping());
  EXPECT_FALSE(crate.IsSleeping());
  world.Destroy(crate.Object());
  Steps(4);
  EXPECT_TRUE(post.IsSleeping());
}

TEST_F(PhysicsTest, BodiesOnADestroyedPlatformFallAtOnce) {
  SceneObject& platform = StaticBox("Platform", {0, 10, 0}, {10, 1, 10});
  RigidBody& crate = DynamicBox("Crate", {0, 11.5f, 0}, {2, 2, 2});
  Seconds(3);
  ASSERT_TRUE(crate.IsSleeping());
  const float rest = crate.GetTransform().Position().y;
  world.Destroy(platform);
  Steps(1);
  Seconds(0.3f);
  EXPECT_LT(crate.GetTransform().Position().y, rest - 3);
}

// Colliders and bodies wait in lists until the next step; objects destroyed while they wait
// (in any order, after their shape changed, or going with a body around them) must leave
// those lists without a trace, and the ones that stay must still be simulated.
TEST_F(PhysicsTest, ObjectsDestroyedBeforeTheirFirstStepLeaveTheOthersSimulated) {
  Ground();
  std::vector<RigidBody*> crates;
  for (int i = 0; i < 12; ++i)
    crates.push_back(&DynamicBox("Crate" + std::to_string(i), {i * 4.0f, 5, 0}, {2, 2, 2}));
  // A second collider on a crate makes it dirty again after its first rebuild.
  Steps(1);
  for (int i = 0; i < 12; ++i) {
    SceneObject& extra =
        Object("Extra", {i * 4.0f, 7, 0}, &crates[static_cast<std::size_t>(i)]->Object());
    extra.AddComponent<SphereCollider>().SetRadius(0.5f);
  }
  // New crates and statics, waiting for their first step.
  std::vector<SceneObject*> fresh;
  for (int i = 0; i < 6; ++i) {
    fresh.push_back(
        &DynamicBox("Fresh" + std::to_string(i), {i * 4.0f, 5, 20}, {2, 2, 2}).Object());
    fresh.push_back(&StaticBox("Post" + std::to_string(i), {i * 4.0f, 1, -20}, {1, 2, 1}));
  }
  // Destroyed first to last, last to first, and every third.
  for (int i : {0, 1, 11, 10, 3, 6, 9})
    world.Destroy(crates[static_cast<std::size_t>(i)]->Object());
  for (std::size_t i = 0; i < fresh.size(); i += 3) world.Destroy(*fresh[i]);
  Seconds(2);
  for (int i : {2, 4, 5, 7, 8}) {
    const RigidBody& crate = *crates[static_cast<std::size_t>(i)];
    EXPECT_NEAR(crate.GetTransform().Position().y, 1, 0.1f) << crate.Object().Name();
    EXPECT_EQ(
        crate.Object().GetTransform().Children().front()->Object().Get<SphereCollider>()->Body(),
        &crate);
  }
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    if (i % 3 == 0 || !fresh[i]->Get<RigidBody>()) continue;
    EXPECT_NEAR(fresh[i]->GetTransform().Position().y, 1, 0.1f) << fresh[i]->Name();
  }
}

TEST_F(PhysicsTest, NestedBodiesEachKeepTheirOwnWorldPose) {
  Ground();
  StaticBox("Shelf", {20, 20, 0}, {4, 1, 4});
  // A body under a falling body, resting on its own shelf: its parent's fall must not drag it.
  RigidBody& parent = DynamicSphere("Parent", {0, 10, 0});
  SceneObject& childObject = Object("Child", {20, 21.5f, 0}, &parent.Object());
  childObject.AddComponent<BoxCollider>().SetSize({2, 2, 2});
  RigidBody& child = childObject.AddComponent<RigidBody>();
  Seconds(2);
  EXPECT_NEAR(parent.GetTransform().Position().y, 0.5f, 0.05f);
  EXPECT_NEAR(child.GetTransform().Position().y, 21.5f, 0.05f);
  EXPECT_NEAR(child.GetTransform().Position().x, 20, 0.05f);
  // Both agree with the simulation.
  EXPECT_NEAR(glm::length(child.Position() - childObject.GetTransform().Position()), 0, 1e-3);
  // Each collider belongs to its own body.
  EXPECT_EQ(childObject.Get<BoxCollider>()->Body(), &child);
  EXPECT_EQ(parent.Object().Get<SphereCollider>()->Body(), &parent);
}

TEST_F(PhysicsTest, ChildCollidersFormOneBodyWithItsCentreOfMassBetweenThem) {
  Ground();
  // A dumbbell: two balls on child objects of one body, 4 units apart. It lands flat on both.
  SceneObject& bell = Object("Bell", {0, 5, 0});
  for (float x : {-2.0f, 2.0f}) {
    SceneObject& end = Object("End", {x, 5, 0}, &bell);
    end.AddComponent<SphereCollider>().SetRadius(1);
  }
  RigidBody& body = bell.AddComponent<RigidBody>();
  Seconds(2);
  EXPECT_EQ(body.Colliders().size(), 2u);
  EXPECT_NEAR(bell.GetTransform().Position().y, 1, 0.05f);
  EXPECT_NEAR(glm::length(bell.GetTransform().Up() - Vec3(0, 1, 0)), 0, 0.02f);
  // A push at one end spins it: the centre of mass is in the middle, not at an end.
  body.AddForceAtPosition({0, 0, 50}, bell.GetTransform().Position() + Vec3(2, 0, 0), ForceMode::Impulse);
  EXPECT_GT(std::abs(body.AngularVelocity().y), 1);
}

TEST_F(PhysicsTest, MeshCollidersAreExactForSceneryAndHullsForBodies) {
  // A ramp of two triangles: static, so rays meet its slope exactly.
  SceneObject& ramp = Object("Ramp", {0, 0, 0});
  auto& mesh = ramp.AddComponent<MeshCollider>();
  mesh.SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 10, 5}, {-5, 10, 5}}, {0, 1, 2, 0, 2, 3});
  auto hit = physics.Raycast({0, 20, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 5, 1e-3);
  // A tetrahedron body falls onto the ground as its hull.
  Ground();
  SceneObject& rock = Object("Rock", {20, 5, 0});
  rock.AddComponent<MeshCollider>().SetMesh({{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {0, 2, 0}}, {});
  rock.AddComponent<RigidBody>();
  Seconds(2);
  EXPECT_NEAR(rock.GetTransform().Position().y, 0, 0.1f);
}

TEST_F(PhysicsTest, BadShapeAndMassValuesAreReportedNotSimulated) {
  LogCapture capture;
  SceneObject& o = Object("Broken", {0, 0, 0});
  o.AddComponent<BoxCollider>().SetSize({1, 0, 1});
  auto& mesh = Object("BadMesh", {0, 0, 0}).AddComponent<MeshCollider>();
  mesh.SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 7});
  RigidBody& body = o.AddComponent<RigidBody>();
  body.SetMass(-1);
  Steps(1);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "BoxCollider on \"Broken\""));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "triangle index 7"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "mass must be above 0"));
  EXPECT_EQ(body.Mass(), 1);
  EXPECT_FALSE(physics.Raycast({0, 5, 0}, {0, -1, 0}));
}

}  // namespace
}  // namespace ql::test
