// The shipped clips and controllers: every name the game uses exists, every controller
// binds to its rig without a missing bone, no limb bends the wrong way, and the key poses
// read as what they are meant to be.
#include <gtest/gtest.h>

#include "engine/anim/humanoid_rig.h"
#include "tests/anim/anim_fixture.h"

namespace ql::test {
namespace {

struct Character {
  SceneObject* root;
  AnimationStateMachine* anim;
  HumanoidRig rig;
  Vec3 At(HumanoidBone b) const { return rig.Bone(b)->GetTransform().Position(); }
  float Pitch(HumanoidBone b) const {
    float x = rig.Bone(b)->GetTransform().LocalEulerAngles().x;
    return x > 180 ? x - 360 : x;
  }
};

class ShippedData : public ::testing::Test {
 protected:
  World world;
  std::unique_ptr<AssetLibrary> library;

  void SetUp() override {
    RegisterAnimTypes();
    library = std::make_unique<AssetLibrary>(world, QL_SOURCE_DATA_DIR);
  }
  std::shared_ptr<AnimationController> Load(const std::string& name) {
    auto c = library->Asset<AnimationController>("anim/controllers/" + name + ".json");
    std::string problems;
    for (const DataProblem& p : library->Problems()) problems += p.ToString() + "\n";
    EXPECT_TRUE(c) << problems;
    if (!c) return nullptr;
    for (const std::string& p : c->Validate()) ADD_FAILURE() << name << ": " << p;
    return c;
  }
  Character Humanoid(const std::string& controller) {
    Character c;
    c.root = &world.CreateObject("CharacterAnim");
    c.rig = BuildHumanoidRig(*c.root);
    c.anim = &c.root->AddComponent<AnimationStateMachine>();
    c.anim->SetController(Load(controller));
    return c;
  }
};

struct Counter : Component, AnimationEventReceiver {
  int shots = 0;
  bool OnAnimationEvent(std::string_view operation) override {
    shots += operation == "Shoot";
    return operation == "Shoot";
  }
};

struct Names {
  const char* controller;
  std::vector<const char*> triggers, bools, states;
};

TEST_F(ShippedData, ControllersHoldEveryNameTheGameUses) {
  const Names table[] = {
      {"bot",
       {"Idle", "Walk", "WalkWithoutProps", "WalkBack", "Crouch", "Shoot", "HoldHostage", "Attack"},
       {},
       {}},
      {"hostage", {"Tied", "Scared", "Free"}, {}, {"Tied"}},
      {"archer",
       {"Load", "Release", "Run", "Pause", "ToPause"},
       {"isRunning", "isPunching_Left"},
       {}},
      {"archer_bools", {"Load", "Release"}, {"isRunning", "isPunching_Left"}, {}},
      {"bow", {"Load", "Release"}, {}, {}},
      {"camp_fire", {}, {}, {"FireOn", "Idle"}},
  };
  for (const Names& n : table) {
    SCOPED_TRACE(n.controller);
    auto c = Load(n.controller);
    ASSERT_TRUE(c);
    for (const char* t : n.triggers) {
      const int i = c->FindParameter(t);
      ASSERT_GE(i, 0) << t;
      EXPECT_EQ(c->parameters[static_cast<std::size_t>(i)].kind, AnimParameterKind::Trigger) << t;
    }
    for (const char* b : n.bools) {
      const int i = c->FindParameter(b);
      ASSERT_GE(i, 0) << b;
      EXPECT_EQ(c->parameters[static_cast<std::size_t>(i)].kind, AnimParameterKind::Bool) << b;
    }
    for (const char* s : n.states) EXPECT_GE(c->layers[0].FindState(s), 0) << s;
  }
  // A chained hostage never sets a trigger before it is freed: it must start tied.
  EXPECT_EQ(Load("hostage")->layers[0].defaultState, "Tied");
}

TEST_F(ShippedData, EveryHumanoidStateBindsAndKeepsJointsTheRightWayRound) {
  for (const char* name : {"bot", "hostage", "archer", "archer_bools"}) {
    SCOPED_TRACE(name);
    LogCapture log;
    Character c = Humanoid(name);
    c.root->AddComponent<Counter>();  // the gun bot's "Shoot" has its receiver
    const AnimationController& controller = *c.anim->controller;
    for (std::size_t l = 0; l < controller.layers.size(); ++l) {
      for (const AnimState& state : controller.layers[l].states) {
        SCOPED_TRACE(state.name);
        ASSERT_TRUE(c.anim->Play(state.name));
        for (int frame = 0; frame < 90; ++frame) {
          c.anim->Advance(1.0f / 45);
          for (HumanoidBone knee : {HumanoidBone::LeftLeg, HumanoidBone::RightLeg}) {
            EXPECT_GE(c.Pitch(knee), -1.0f);  // a knee only bends backwards
            EXPECT_LE(c.Pitch(knee), 150.0f);
          }
          for (HumanoidBone elbow : {HumanoidBone::LeftForeArm, HumanoidBone::RightForeArm}) {
            EXPECT_LE(c.Pitch(elbow), 1.0f);  // an elbow only folds forwards
            EXPECT_GE(c.Pitch(elbow), -160.0f);
          }
          const float feet =
              std::min(c.At(HumanoidBone::LeftFoot).y, c.At(HumanoidBone::RightFoot).y);
          EXPECT_GT(feet, -0.5f);  // no foot sinks into the ground
        }
      }
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
  }
}

// Samples a state after some play time and hands the character to a check.
void PoseAfter(Character& c, const char* state, float seconds) {
  ASSERT_TRUE(c.anim->Play(state));
  for (float t = 0; t < seconds; t += 0.02f) c.anim->Advance(0.02f);
}

TEST_F(ShippedData, BotPosesReadAsWhatTheyAre) {
  using B = HumanoidBone;
  Character c = Humanoid("bot");
  PoseAfter(c, "Idle", 1);
  const float standingHips = c.At(B::Hips).y;
  EXPECT_NEAR(c.At(B::Head).y, 15.6f, 0.8f);

  // Walking and running: the legs swing in opposition, and the arms against the legs.
  for (const char* walk : {"Walk", "WalkWithoutProps"}) {
    SCOPED_TRACE(walk);
    ASSERT_TRUE(c.anim->Play(walk));
    int opposed = 0, frames = 0;
    for (int i = 0; i < 60; ++i, ++frames) {
      c.anim->Advance(1.0f / 60);
      const float l = c.At(B::LeftFoot).z - c.At(B::Hips).z,
                  r = c.At(B::RightFoot).z - c.At(B::Hips).z;
      const float la = c.At(B::LeftHand).z - c.At(B::Hips).z;
      if ((l > 0.5f && r < -0.5f && la < l) || (l < -0.5f && r > 0.5f && la > l)) ++opposed;
    }
    EXPECT_GT(opposed, frames / 2);
  }
  PoseAfter(c, "WalkBack", 0.5f);
  EXPECT_LT(c.At(B::Head).z, c.At(B::Hips).z);      // leaning back
  EXPECT_GT(c.At(B::LeftHand).z, c.At(B::Hips).z);  // arms thrown forward
  PoseAfter(c, "Crouch", 0.5f);
  EXPECT_LT(c.At(B::Hips).y, standingHips - 3);           // sitting low on the bike
  EXPECT_GT(c.At(B::LeftHand).z, c.At(B::Spine2).z + 3);  // hands on the handlebars
  PoseAfter(c, "Shoot", 0.2f);
  EXPECT_GT(c.At(B::RightHand).z, c.At(B::Spine2).z + 4);  // gun held out in front
  PoseAfter(c, "HoldHostage", 0.5f);
  EXPECT_GT(c.At(B::RightHand).y, c.At(B::Head).y);     // the free fist raised
  EXPECT_GT(c.At(B::LeftHand).z, c.At(B::Hips).z + 2);  // the other hand holds in front
}

TEST_F(ShippedData, ShootAnimationFiresOncePerCycle) {
  Character c = Humanoid("bot");
  auto& counter = c.root->AddComponent<Counter>();
  c.anim->SetTrigger("Shoot");
  const float length =
      c.anim->controller->layers[0]
          .states[static_cast<std::size_t>(c.anim->controller->layers[0].FindState("Shoot"))]
          .clip->Length();
  for (int i = 0; i < 300; ++i) c.anim->Advance(length * 3 / 300);
  EXPECT_EQ(counter.shots, 3);
}

TEST_F(ShippedData, HostageAndArcherPosesReadAsWhatTheyAre) {
  using B = HumanoidBone;
  Character h = Humanoid("hostage");
  PoseAfter(h, "Tied", 0.5f);
  EXPECT_LT(h.At(B::LeftHand).z, h.At(B::Hips).z - 1);  // hands behind the back
  EXPECT_LT(h.At(B::RightHand).z, h.At(B::Hips).z - 1);
  EXPECT_LT(std::abs(h.At(B::LeftHand).x - h.At(B::RightHand).x), 3.0f);  // close together
  PoseAfter(h, "Scared", 0.3f);
  EXPECT_GT(h.At(B::LeftHand).y, h.At(B::Neck).y);  // hands up by the head
  EXPECT_GT(h.At(B::RightHand).y, h.At(B::Neck).y);
  PoseAfter(h, "Free", 0.6f);
  EXPECT_GT(h.At(B::LeftHand).y, h.At(B::Head).y + 2);  // arms up
  EXPECT_GT(h.At(B::RightHand).y, h.At(B::Head).y + 2);

  Character a = Humanoid("archer");
  a.anim->SetTrigger("Load");
  for (int i = 0; i < 30; ++i) a.anim->Advance(0.02f);
  const Vec3 bowHand = a.At(B::LeftHand), drawHand = a.At(B::RightHand);
  EXPECT_GT(bowHand.z, a.At(B::Spine2).z + 4.5f);  // the bow arm held out at the target
  EXPECT_LT(drawHand.z, bowHand.z - 3.5f);         // the string drawn back toward the face
  EXPECT_NEAR(drawHand.y, bowHand.y, 2.5f);        // at the height of the arrow
  a.anim->SetTrigger("Run");
  for (int i = 0; i < 30; ++i) a.anim->Advance(0.02f);
  EXPECT_EQ(a.anim->CurrentState(0), "Run");
  EXPECT_EQ(a.anim->CurrentState(1), "Load");  // running keeps the bow drawn
}

TEST_F(ShippedData, BowAndCampFireMoveTheirParts) {
  SceneObject& bow = world.CreateObject("Bow");
  SceneObject& string = world.CreateObject("BowString", &bow);
  SceneObject& upper = world.CreateObject("BowUpperLimb", &bow);
  world.CreateObject("BowLowerLimb", &bow);
  auto& bowAnim = bow.AddComponent<AnimationStateMachine>();
  bowAnim.SetController(Load("bow"));
  bowAnim.SetTrigger("Load");
  for (int i = 0; i < 20; ++i) bowAnim.Advance(0.02f);
  EXPECT_LT(string.GetTransform().LocalPosition().z, -2);  // string pulled back
  EXPECT_GT(upper.GetTransform().LocalEulerAngles().x,
            180);  // upper limb bent back (negative pitch)
  bowAnim.SetSpeed(10);
  bowAnim.SetTrigger("Release");
  for (int i = 0; i < 10; ++i) bowAnim.Advance(0.02f);
  EXPECT_NEAR(string.GetTransform().LocalPosition().z, 0, 0.05f);  // snapped back within 0.2 s

  SceneObject& spike = world.CreateObject("RotatingFireSpike");
  auto& fire = spike.AddComponent<AnimationStateMachine>();
  fire.SetController(Load("camp_fire"));
  fire.Advance(0.1f);
  const Quat still = spike.GetTransform().LocalRotation();
  fire.Advance(0.3f);
  EXPECT_NEAR(glm::dot(still, spike.GetTransform().LocalRotation()), 1, 1e-6);
  ASSERT_TRUE(fire.Play("FireOn"));
  fire.Advance(0.3f);
  EXPECT_LT(std::abs(glm::dot(still, spike.GetTransform().LocalRotation())), 0.99f);
}

}  // namespace
}  // namespace ql::test
