// Contacts: trigger and collision enter, stay and exit exactly once per overlap, on both
// objects and on the objects carrying the bodies; changes made from inside callbacks.
#include "tests/physics/physics_fixture.h"

namespace ql::test {
namespace {

TEST_F(PhysicsTest, TriggerEnterAndExitArriveOncePerOverlap) {
  enum class Mover { Dynamic, Kinematic, ColliderOnChild };
  for (Mover mover : {Mover::Dynamic, Mover::Kinematic, Mover::ColliderOnChild}) {
    SCOPED_TRACE(static_cast<int>(mover));
    journal.clear();
    SceneObject& zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4}, true);
    Log(zone, "zone");
    SceneObject& ball = Object("Ball", {-10, 0, 0});
    SceneObject* colliderObject = &ball;
    if (mover == Mover::ColliderOnChild) colliderObject = &Object("BallPart", {-10, 0, 0}, &ball);
    colliderObject->AddComponent<SphereCollider>();
    RigidBody& body = ball.AddComponent<RigidBody>();
    body.SetUseGravity(false);
    body.SetKinematic(mover == Mover::Kinematic);
    Log(ball, "ball");
    if (colliderObject != &ball) Log(*colliderObject, "part");
    const float speed = 10;
    // Through the zone and back again: two overlaps.
    for (float direction : {1.0f, -1.0f}) {
      if (mover == Mover::Kinematic) {
        for (int i = 0; i < 150; ++i) {
          ball.GetTransform().Translate({direction * speed * kStep, 0, 0});
          Steps(1);
        }
      } else {
        body.SetVelocity({direction * speed, 0, 0});
        Steps(150);
      }
    }
    const std::string other = colliderObject->Name();
    const Journal expectedZone = {"zone: trigger enter " + other, "zone: trigger stay " + other,
                                  "zone: trigger exit " + other,  "zone: trigger enter " + other,
                                  "zone: trigger stay " + other,  "zone: trigger exit " + other};
    EXPECT_EQ(Folded(journal, "zone:"), expectedZone);
    const Journal expectedBall = {"ball: trigger enter Zone", "ball: trigger stay Zone", "ball: trigger exit Zone",
                                  "ball: trigger enter Zone", "ball: trigger stay Zone", "ball: trigger exit Zone"};
    EXPECT_EQ(Folded(journal, "ball:"), expectedBall);
    if (colliderObject != &ball) {
      EXPECT_EQ(Count(journal, "part: trigger enter Zone"), 2);
    }
    world.Destroy(zone);
    world.Destroy(ball);
    Steps(1);
    EXPECT_EQ(physics.ContactCount(), 0u);
  }
}

TEST_F(PhysicsTest, CollisionsReportThePointNormalAndImpactVelocity) {
  SceneObject& ground = Ground();
  ContactLog& groundLog = Log(ground, "ground");
  RigidBody& ball = DynamicSphere("Ball", {0, 5, 0});
  ContactLog& ballLog = Log(ball.Object(), "ball");
  Seconds(1);
  ASSERT_EQ(ballLog.collisions.size(), 1u);
  const Collision& hit = ballLog.collisions[0];
  EXPECT_EQ(hit.object, &ground);
  EXPECT_EQ(hit.body, nullptr);
  EXPECT_NEAR(hit.contact.point.y, 0, 0.1f);
  EXPECT_NEAR(glm::length(hit.contact.normal - Vec3(0, 1, 0)), 0, 1e-3);  // toward the ball
  // Falling 4.5 units under g: about sqrt(2 g h) on impact; the other side minus ours.
  EXPECT_NEAR(hit.relativeVelocity.y, std::sqrt(2 * 98.1f * 4.5f), 2);
  ASSERT_EQ(groundLog.collisions.size(), 1u);
  EXPECT_EQ(groundLog.collisions[0].body, &ball);
  EXPECT_NEAR(glm::length(groundLog.collisions[0].contact.normal - Vec3(0, -1, 0)), 0, 1e-3);
  EXPECT_LT(groundLog.collisions[0].relativeVelocity.y, -20);
  EXPECT_EQ(Count(journal, "ball: collision enter Ground"), 1);
  EXPECT_GT(Count(journal, "ball: collision stay Ground"), 10);
  // Lifted away: one exit on each side.
  ball.SetPosition({0, 50, 0});
  Steps(2);
  EXPECT_EQ(Count(journal, "ball: collision exit Ground"), 1);
  EXPECT_EQ(Count(journal, "ground: collision exit Ball"), 1);
}

TEST_F(PhysicsTest, DisablingAColliderEndsItsContactsWithOneExit) {
  SceneObject& zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4}, true);
  Log(zone, "zone");
  RigidBody& ball = DynamicSphere("Ball", {0, 0, 0});
  ball.SetUseGravity(false);
  Steps(3);
  auto* collider = ball.Object().Get<SphereCollider>();
  collider->SetEnabled(false);
  EXPECT_EQ(Count(journal, "zone: trigger exit Ball"), 1);
  Steps(3);
  collider->SetEnabled(true);
  Steps(3);
  EXPECT_EQ(Folded(journal, "zone:"),
            (Journal{"zone: trigger enter Ball", "zone: trigger stay Ball", "zone: trigger exit Ball",
                     "zone: trigger enter Ball", "zone: trigger stay Ball"}));
  // Switching the layer pair off ends it too.
  ball.Object().SetLayer(8);
  physics.SetLayersCollide(0, 8, false);
  Steps(2);
  EXPECT_EQ(Count(journal, "zone: trigger exit Ball"), 2);
}

TEST_F(PhysicsTest, SwitchingATriggerToSolidInsideItsOwnEnterCallback) {
  // An arrow sticks into a wall from inside its enter callback: no crash, one enter, one exit
  // and nothing stale afterwards.
  SceneObject& wall = StaticBox("Wall", {0, 0, 0}, {10, 10, 1});
  Log(wall, "wall");
  SceneObject& arrow = Object("Arrow", {0, 0, -21.3f});
  auto& shaft = arrow.AddComponent<BoxCollider>();
  shaft.SetSize({0.3f, 0.3f, 3});
  shaft.SetTrigger(true);
  RigidBody& body = arrow.AddComponent<RigidBody>();
  body.SetUseGravity(false);
  body.SetFastMover(true);
  body.SetVelocity({0, 0, 600});
  ContactLog& log = Log(arrow, "arrow");
  Vec3 stuckAt{0};
  log.onTriggerEnter = [&](ContactLog&, Collider& other) {
    if (other.Object().Name() != "Wall") return;
    shaft.SetTrigger(false);
    body.SetKinematic(true);
    stuckAt = arrow.GetTransform().Position();
  };
  Steps(40);
  EXPECT_EQ(Folded(journal, "arrow:"), (Journal{"arrow: trigger enter Wall", "arrow: trigger exit Wall"}));
  EXPECT_EQ(Folded(journal, "wall:"), (Journal{"wall: trigger enter Arrow", "wall: trigger exit Arrow"}));
  EXPECT_EQ(arrow.GetTransform().Position(), stuckAt);
  // It stopped where it met the wall: its tip just inside the near face.
  EXPECT_NEAR(stuckAt.z + 1.5f, -0.5f + 0.2f, 0.05f);
  EXPECT_FALSE(shaft.IsTrigger());
  EXPECT_EQ(physics.ContactCount(), 0u);
  // Dynamic again, now solid and resting in the wall: the overlap is a collision.
  body.SetKinematic(false);
  Steps(2);
  EXPECT_EQ(Count(journal, "arrow: collision enter Wall"), 1);
}

TEST_F(PhysicsTest, DestroyingAnObjectInsideAContactCallback) {
  enum class Victim { Self, Other, Both };
  for (Victim victim : {Victim::Self, Victim::Other, Victim::Both}) {
    SCOPED_TRACE(static_cast<int>(victim));
    journal.clear();
    SceneObject& ground = StaticBox("Ground", {0, -1, 0}, {20, 2, 20});
    Log(ground, "ground");
    RigidBody& ball = DynamicSphere("Ball", {0, 3, 0});
    ContactLog& log = Log(ball.Object(), "ball");
    log.onCollisionEnter = [&, victim](ContactLog& self, const Collision& c) {
      if (victim != Victim::Other) world.Destroy(self.Object());
      if (victim != Victim::Self) world.Destroy(*c.object);
    };
    // Frames of four steps: the steps after the callback run before the end of the frame.
    for (int i = 0; i < 20; ++i) world.Step(4 * kStep);
    const bool ballGone = victim != Victim::Other;
    const bool groundGone = victim != Victim::Self;
    EXPECT_EQ(Count(journal, "ball: collision enter Ground"), 1);
    EXPECT_EQ(Count(journal, "ground: collision enter Ball"), 1);
    EXPECT_EQ(Count(journal, "ball: collision stay Ground"), 0);
    EXPECT_EQ(Count(journal, "ground: collision stay Ball"), 0);
    // The survivor hears the contact end once; the destroyed side hears nothing more.
    EXPECT_EQ(Count(journal, "ground: collision exit Ball"), groundGone ? 0 : 1);
    EXPECT_EQ(Count(journal, "ball: collision exit Ground"), ballGone ? 0 : 1);
    EXPECT_EQ(world.FindByName("Ball") == nullptr, ballGone);
    EXPECT_EQ(world.FindByName("Ground") == nullptr, groundGone);
    if (!ballGone) {
      EXPECT_LT(ball.GetTransform().Position().y, -10);  // nothing left to stand on
    }
    for (SceneObject* root : world.Roots()) world.Destroy(*root);
    Steps(1);
    EXPECT_EQ(physics.ContactCount(), 0u);
  }
}

TEST_F(PhysicsTest, CallbacksMayReparentAndSwitchBodiesFreely) {
  // An arrow enters a bone, becomes kinematic and is parented to it; it then moves with the
  // bone, which keeps falling and writing its own pose.
  Ground();
  RigidBody& bone = DynamicBox("Bone", {0, 10, 0}, {1, 4, 1});
  bone.SetUseGravity(false);
  SceneObject& arrow = Object("Arrow", {0, 10, -15});
  auto& shaft = arrow.AddComponent<BoxCollider>();
  shaft.SetSize({0.3f, 0.3f, 3});
  shaft.SetTrigger(true);
  RigidBody& body = arrow.AddComponent<RigidBody>();
  body.SetUseGravity(false);
  body.SetFastMover(true);
  body.SetVelocity({0, 0, 300});
  ContactLog& log = Log(arrow, "arrow");
  log.onTriggerEnter = [&](ContactLog&, Collider& other) {
    if (other.Object().Name() != "Bone") return;
    body.SetKinematic(true);
    arrow.GetTransform().SetParent(&bone.GetTransform());
    other.Body()->SetUseGravity(true);
    other.Body()->AddForce({0, 0, 30}, ForceMode::VelocityChange);
  };
  Steps(10);
  ASSERT_EQ(arrow.GetTransform().Parent(), &bone.GetTransform());
  const Vec3 offset = bone.GetTransform().InverseTransformPoint(arrow.GetTransform().Position());
  Seconds(1);
  EXPECT_LT(bone.GetTransform().Position().y, 3);
  EXPECT_NEAR(glm::length(bone.GetTransform().InverseTransformPoint(arrow.GetTransform().Position()) - offset), 0, 1e-3);
  // The kinematic arrow follows the bone in the simulation too (from the next step on, or
  // at once when asked).
  physics.SyncTransforms();
  EXPECT_NEAR(glm::length(body.Position() - arrow.GetTransform().Position()), 0, 1e-3);
  EXPECT_EQ(Count(journal, "arrow: trigger enter Bone"), 1);
}

}  // namespace
}  // namespace ql::test
