// Trigger pairs are answered by an overlap test of their own instead of Bullet's contact
// manifolds: every shape a ragdoll uses, a trigger riding on a body, a body of several
// colliders and a body asleep inside a trigger must still hear enter, stay and exit exactly
// as a manifold would report them.
#include "tests/physics/physics_fixture.h"

namespace ql::test {
namespace {

// A kinematic part (a ragdoll bone following its animation) walked through a static
// trigger box and back, by shape.
struct KinematicPart {
  const char* name;
  std::function<void(SceneObject&)> addShape;
};

class KinematicPartThroughTrigger : public PhysicsTest,
                                    public ::testing::WithParamInterface<KinematicPart> {};

TEST_P(KinematicPartThroughTrigger, EntersStaysAndExitsOncePerPass) {
  SceneObject& zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4}, true);
  Log(zone, "zone");
  SceneObject& part = Object("Part", {-10, 0.5f, 0.3f});
  GetParam().addShape(part);
  part.AddComponent<RigidBody>().SetKinematic(true);
  Log(part, "part");
  // Turning as it goes, as an animated bone does.
  for (float direction : {1.0f, -1.0f}) {
    for (int i = 0; i < 140; ++i) {
      Transform& t = part.GetTransform();
      t.Translate({direction * 0.15f, 0, 0});
      t.SetRotation(t.Rotation() * glm::angleAxis(0.05f, glm::normalize(Vec3(1, 2, 3))));
      Steps(1);
    }
  }
  EXPECT_EQ(
      Folded(journal, "zone:"),
      (Journal{"zone: trigger enter Part", "zone: trigger stay Part", "zone: trigger exit Part",
               "zone: trigger enter Part", "zone: trigger stay Part", "zone: trigger exit Part"}));
  EXPECT_EQ(
      Folded(journal, "part:"),
      (Journal{"part: trigger enter Zone", "part: trigger stay Zone", "part: trigger exit Zone",
               "part: trigger enter Zone", "part: trigger stay Zone", "part: trigger exit Zone"}));
  EXPECT_EQ(physics.ContactCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, KinematicPartThroughTrigger,
    ::testing::Values(
        KinematicPart{"Sphere",
                      [](SceneObject& o) { o.AddComponent<SphereCollider>().SetRadius(0.6f); }},
        KinematicPart{"Capsule",
                      [](SceneObject& o) {
                        auto& capsule = o.AddComponent<CapsuleCollider>();
                        capsule.SetRadius(0.4f);
                        capsule.SetHeight(2.5f);
                      }},
        KinematicPart{"Box",
                      [](SceneObject& o) {
                        o.AddComponent<BoxCollider>().SetSize({1, 2, 0.5f});
                      }},
        KinematicPart{"ConvexMesh",
                      [](SceneObject& o) {
                        auto& mesh = o.AddComponent<MeshCollider>();
                        mesh.SetConvex(true);
                        mesh.SetMesh({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.6f}, {0, 1, 0}},
                                     {0, 1, 2, 0, 1, 3, 1, 2, 3, 2, 0, 3});
                      }}),
    [](const ::testing::TestParamInfo<KinematicPart>& info) {
      return std::string(info.param.name);
    });

TEST_F(PhysicsTest, EachColliderOfABodyMeetsATriggerOnItsOwn) {
  // A body of two spheres side by side passes a thin trigger wall: each sphere enters and
  // leaves on its own, and the body's object hears of both.
  SceneObject& wall = StaticBox("Wall", {0, 0, 0}, {0.5f, 10, 10}, true);
  Log(wall, "wall");
  SceneObject& body = Object("Body", {-6, 0, 0});
  Object("Front", {-5, 0, 0}, &body).AddComponent<SphereCollider>().SetRadius(0.5f);
  Object("Back", {-7, 0, 0}, &body).AddComponent<SphereCollider>().SetRadius(0.5f);
  RigidBody& rb = body.AddComponent<RigidBody>();
  rb.SetUseGravity(false);
  Log(body, "body");
  rb.SetVelocity({10, 0, 0});
  Steps(47);  // 7 units on: the front sphere is through, the back one inside
  EXPECT_EQ(Count(journal, "wall: trigger enter Front"), 1);
  EXPECT_EQ(Count(journal, "wall: trigger exit Front"), 1);
  EXPECT_EQ(Count(journal, "wall: trigger enter Back"), 1);
  EXPECT_EQ(Count(journal, "wall: trigger exit Back"), 0);
  Steps(40);
  EXPECT_EQ(Count(journal, "wall: trigger exit Back"), 1);
  EXPECT_EQ(Count(journal, "body: trigger enter Wall"), 2);
  EXPECT_EQ(Count(journal, "body: trigger exit Wall"), 2);
}

TEST_F(PhysicsTest, ABodyAsleepInsideATriggerStaysInIt) {
  Ground();
  SceneObject& zone = StaticBox("Zone", {0, 2, 0}, {6, 4, 6}, true);
  Log(zone, "zone");
  RigidBody& ball = DynamicSphere("Ball", {0, 0.6f, 0});
  Seconds(4);
  ASSERT_TRUE(ball.IsSleeping());
  journal.clear();
  Steps(10);
  EXPECT_EQ(journal, Journal(10, "zone: trigger stay Ball"));
  // Woken and thrown out: it leaves once.
  ball.AddForce({0, 0, 200}, ForceMode::VelocityChange);
  Seconds(1);
  EXPECT_EQ(Count(journal, "zone: trigger exit Ball"), 1);
}

TEST_F(PhysicsTest, ATriggerOnABodyMeetsKinematicBodies) {
  // A hand-held sensor (a trigger child of a dynamic body) swept over a kinematic bone.
  SceneObject& bone = Object("Bone", {0, 0, 0});
  bone.AddComponent<CapsuleCollider>().SetRadius(0.5f);
  bone.AddComponent<RigidBody>().SetKinematic(true);
  Log(bone, "bone");
  SceneObject& carrier = Object("Carrier", {-8, 0, 1});
  carrier.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
  SceneObject& sensor = Object("Sensor", {-8, 0, 1}, &carrier);
  auto& field = sensor.AddComponent<SphereCollider>();
  field.SetRadius(1.5f);
  field.SetTrigger(true);
  RigidBody& rb = carrier.AddComponent<RigidBody>();
  rb.SetUseGravity(false);
  Log(sensor, "sensor");
  rb.SetVelocity({10, 0, 0});
  Seconds(1.6f);
  EXPECT_EQ(Folded(journal, "sensor:"),
            (Journal{"sensor: trigger enter Bone", "sensor: trigger stay Bone",
                     "sensor: trigger exit Bone"}));
  EXPECT_EQ(Folded(journal, "bone:"),
            (Journal{"bone: trigger enter Sensor", "bone: trigger stay Sensor",
                     "bone: trigger exit Sensor"}));
}

}  // namespace
}  // namespace ql::test
