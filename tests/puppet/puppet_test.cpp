#include <gtest/gtest.h>

#include "engine/anim/anim_types.h"
#include "engine/anim/animation_state_machine.h"
#include "engine/assets/asset_library.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/puppet/puppet_builder.h"

namespace ql {
namespace {

constexpr float kStep = 0.02f;
using B = HumanoidBone;

// A bot standing on a floor: "Bot" holds the animated "CharacterAnim" (the rig) and the
// "Puppet" built from it.
class PuppetWorld : public ::testing::Test {
 protected:
  World world;
  SceneObject* bot = nullptr;
  SceneObject* character = nullptr;
  HumanoidRig rig;
  Puppet* puppet = nullptr;
  AnimationStateMachine* anim = nullptr;
  std::unique_ptr<AssetLibrary> library;

  void SetUp() override {
    RegisterAnimTypes();
    world.Time().SetFixedDeltaTime(kStep);
    PhysicsWorld::Of(world);
    SceneObject& floor = world.CreateObject("Floor");
    floor.GetTransform().SetPosition({0, -1, 0});
    floor.AddComponent<BoxCollider>().SetSize({400, 2, 400});
    bot = &world.CreateObject("Bot");
    character = &world.CreateObject("CharacterAnim", bot);
    rig = BuildHumanoidRig(*character);
    puppet = &BuildPuppet(*bot, rig);
  }
  void Animate(const char* state) {
    library = std::make_unique<AssetLibrary>(world, QL_SOURCE_DATA_DIR);
    anim = &character->AddComponent<AnimationStateMachine>();
    anim->SetController(library->Asset<AnimationController>("anim/controllers/bot.json"));
    ASSERT_TRUE(anim->Play(state));
  }
  void Run(float seconds, const std::function<void()>& each = {}) {
    const int frames = static_cast<int>(std::lround(seconds / kStep));
    for (int i = 0; i < frames; ++i) {
      world.Step(kStep);
      if (each) each();
    }
  }
  RigidBody& Body(B bone) { return *puppet->PartBody(HumanoidBoneName(bone)); }
  Vec3 BodyAt(B bone) { return Body(bone).Object().GetTransform().Position(); }
  Vec3 BoneAt(B bone) { return rig.Bone(bone)->GetTransform().Position(); }
  float WorstDistanceFromTargets() {
    float worst = 0;
    for (const Puppet::Part& p : puppet->Parts()) {
      worst = std::max(worst, glm::distance(p.object->GetTransform().Position(), p.targetPosition));
    }
    return worst;
  }
};

TEST_F(PuppetWorld, BuildsTaggedBodiesUnderTheHipsWithTheRootFirst) {
  const std::vector<Puppet::Part>& parts = puppet->Parts();
  ASSERT_EQ(parts.size(), 11u);
  SceneObject& layer = puppet->Object();
  ASSERT_GT(layer.GetTransform().ChildCount(), 0);
  EXPECT_EQ(layer.GetTransform().Child(0)->Object().Name(), "mixamorig:Hips");
  for (const Puppet::Part& p : parts) {
    SCOPED_TRACE(p.object->Name());
    EXPECT_EQ(p.object->Tag(), "Puppet");
    EXPECT_TRUE(p.object->GetTransform().IsChildOf(
                    layer.GetTransform().Child(0)->Object().GetTransform()) ||
                p.parent < 0);
    EXPECT_EQ(p.parent < 0, p.joint.Get() == nullptr);  // every part but the root is jointed
    EXPECT_GE(p.bone, 0);
  }
  for (const char* name :
       {"mixamorig:Hips", "mixamorig:Spine1", "mixamorig:Head", "mixamorig:LeftArm",
        "mixamorig:LeftForeArm", "mixamorig:RightUpLeg", "mixamorig:RightLeg"}) {
    EXPECT_NE(puppet->PartBody(name), nullptr) << name;
  }
  // A hostage's template tags its colliders differently.
  SceneObject& hostage = world.CreateObject("Hostage");
  SceneObject& body = world.CreateObject("CharacterAnim", &hostage);
  PuppetOptions options;
  options.tag = "HostagePuppet";
  Puppet& other = BuildPuppet(hostage, BuildHumanoidRig(body), options);
  for (const Puppet::Part& p : other.Parts()) EXPECT_EQ(p.object->Tag(), "HostagePuppet");
}

TEST_F(PuppetWorld, AuthoredPuppetBuildsItsPartsOnEachCopy) {
  SceneObject& original = world.CreateTemplateObject("Hostage");
  SceneObject& body = world.CreateTemplateObject("CharacterAnim", &original);
  body.AddComponent<HumanoidBody>();
  SceneObject& layer = world.CreateTemplateObject("Puppet", &original);
  Puppet& authored = layer.AddComponent<Puppet>();
  authored.target = &body;
  authored.partTag = "HostagePuppet";
  authored.mode = PuppetMode::Kinematic;
  SceneObject& copy = world.Instantiate(original, Vec3(30, 0, 0), Quat(1, 0, 0, 0));
  world.Step(kStep);
  Puppet* built = copy.GetInChildren<Puppet>();
  ASSERT_NE(built, nullptr);
  ASSERT_EQ(built->Parts().size(), 11u);
  EXPECT_EQ(built->target.Get(), &copy.GetTransform().Find("CharacterAnim")->Object());
  for (const Puppet::Part& p : built->Parts()) {
    EXPECT_EQ(p.object->Tag(), "HostagePuppet");
    EXPECT_TRUE(p.body->IsKinematic());
  }
  EXPECT_NEAR(built->PartBody("mixamorig:Head")->Object().GetTransform().Position().x, 30, 1e-3f);
}

TEST_F(PuppetWorld, ActivePuppetAtFullPinKeepsItsStandingPose) {
  Animate("Idle");
  Run(3);
  EXPECT_LT(WorstDistanceFromTargets(), 0.7f);
  EXPECT_NEAR(BodyAt(B::Head).y, 15.6f, 0.6f);
  // The visible character is posed from the bodies.
  EXPECT_LT(glm::distance(BoneAt(B::LeftLeg), BodyAt(B::LeftLeg)), 1e-3f);
}

TEST_F(PuppetWorld, DeadPuppetWithoutPinCollapsesAndNotifiesOnce) {
  int notified = 0;
  float notifiedAt = -1;
  puppet->onDeathFinished.Add([&] {
    ++notified;
    notifiedAt = static_cast<float>(world.Time().Time());
  });
  Run(0.2f);
  puppet->SetPinWeight(0);
  puppet->SetLife(PuppetLife::Dead);
  const float diedAt = static_cast<float>(world.Time().Time());
  EXPECT_TRUE(puppet->IsDying());
  Run(4);
  EXPECT_EQ(notified, 1);
  EXPECT_NEAR(notifiedAt - diedAt, puppet->dyingTime, kStep * 1.5f);
  EXPECT_FALSE(puppet->IsDying());
  EXPECT_LT(BodyAt(B::Head).y, 5);  // on the floor
  EXPECT_LT(BodyAt(B::Hips).y, 4);
  // Lying there, the visible character still follows the bodies.
  EXPECT_LT(glm::distance(BoneAt(B::Head), BodyAt(B::Head)), 1e-3f);
  // Setting dead again changes nothing; a new death after a revival notifies again.
  puppet->SetLife(PuppetLife::Dead);
  Run(1);
  EXPECT_EQ(notified, 1);
  puppet->SetLife(PuppetLife::Alive);
  puppet->SetLife(PuppetLife::Dead);
  Run(1);
  EXPECT_EQ(notified, 2);
}

TEST_F(PuppetWorld, KnockedPuppetStandsAgainAsThePinReturns) {
  Animate("Idle");
  Run(0.5f);
  const Vec3 standingHead = BodyAt(B::Head);
  puppet->SetPinWeight(0.1f);
  Body(B::Spine1).AddForce({0, 10, -150}, ForceMode::VelocityChange);
  float furthest = 0;
  Run(0.6f, [&] { furthest = std::max(furthest, glm::distance(BodyAt(B::Head), standingHead)); });
  EXPECT_GT(furthest, 1.5f);  // knocked well off its pose
  // The pin weight recovers the way bots do it, and the body gets back up.
  Run(4, [&] { puppet->SetPinWeight(puppet->PinWeight() + 0.4f * kStep); });
  EXPECT_FLOAT_EQ(puppet->PinWeight(), 1);
  Run(1);
  EXPECT_LT(glm::distance(BodyAt(B::Head), standingHead), 0.6f);
  EXPECT_LT(WorstDistanceFromTargets(), 0.8f);
}

TEST_F(PuppetWorld, KinematicPuppetMatchesTheAnimationExactly) {
  Animate("Walk");
  puppet->SetMode(PuppetMode::Kinematic);
  int checked = 0;
  Run(1.5f, [&] {
    bot->GetTransform().Translate({0, 0, 3 * kStep});  // the bot walks its root along
    for (const Puppet::Part& p : puppet->Parts()) {
      const Transform& body = p.object->GetTransform();
      const Transform& target =
          character->GetTransform().FindDeep(p.object->Name())->Object().GetTransform();
      ASSERT_LT(glm::distance(body.Position(), target.Position()), 1e-4f) << p.object->Name();
      ASSERT_GT(std::abs(glm::dot(body.Rotation(), target.Rotation())), 1 - 1e-6f)
          << p.object->Name();
      ++checked;
    }
  });
  EXPECT_GT(checked, 100);
  for (const Puppet::Part& p : puppet->Parts()) EXPECT_TRUE(p.body->IsKinematic());
}

// Culled, a kinematic puppet and its animation hold still and its bodies sleep; un-culled
// (or made active) it stands exactly where it would have stood, its clocks having run on.
TEST_F(PuppetWorld, CulledPuppetHoldsStillThenStandsWhereItWouldHaveStood) {
  Animate("Walk");
  puppet->SetMode(PuppetMode::Kinematic);
  const int framesBefore = 15;
  Run(framesBefore * kStep);
  // A twin never culled: a second machine on a copy of the rig, advanced alongside.
  SceneObject& twin = world.CreateObject("TwinAnim");
  BuildHumanoidRig(twin);
  auto& twinAnim = twin.AddComponent<AnimationStateMachine>();
  twinAnim.SetController(anim->controller);
  ASSERT_TRUE(twinAnim.Play("Walk"));
  twinAnim.SetEnabled(false);  // advanced by hand, in step with the bot's
  for (int i = 0; i < framesBefore; ++i) twinAnim.Advance(kStep);
  auto expectAsTwin = [&](const char* when) {
    for (const Puppet::Part& p : puppet->Parts()) {
      const Transform& bone =
          character->GetTransform().FindDeep(p.object->Name())->Object().GetTransform();
      const Transform& other =
          twin.GetTransform().FindDeep(p.object->Name())->Object().GetTransform();
      EXPECT_GT(std::abs(glm::dot(bone.LocalRotation(), other.LocalRotation())), 1 - 1e-6f)
          << when << " " << p.object->Name();
      // The body sits on its bone.
      EXPECT_LT(glm::distance(p.object->GetTransform().Position(), bone.Position()), 1e-4f)
          << when << " " << p.object->Name();
    }
  };
  expectAsTwin("before culling");

  puppet->SetCulled(true);
  ASSERT_TRUE(puppet->IsCulled());
  EXPECT_TRUE(anim->IsCulled());
  const Vec3 heldHand = BodyAt(B::LeftForeArm);
  const Vec3 heldBone = BoneAt(B::LeftForeArm);
  for (int i = 0; i < 20; ++i) {
    Run(kStep);
    twinAnim.Advance(kStep);
  }
  EXPECT_EQ(BodyAt(B::LeftForeArm), heldHand);
  EXPECT_EQ(BoneAt(B::LeftForeArm), heldBone);
  for (const Puppet::Part& p : puppet->Parts())
    EXPECT_TRUE(p.body->IsSleeping()) << p.object->Name();

  puppet->SetCulled(false);
  expectAsTwin("un-culled");
  for (int i = 0; i < 5; ++i) {
    Run(kStep);
    twinAnim.Advance(kStep);
    expectAsTwin("after");
  }

  // Going active un-culls first, so the pull starts from the pose shown now.
  puppet->SetCulled(true);
  for (int i = 0; i < 10; ++i) {
    Run(kStep);
    twinAnim.Advance(kStep);
  }
  puppet->SetMode(PuppetMode::Active);
  EXPECT_FALSE(puppet->IsCulled());
  EXPECT_FALSE(anim->IsCulled());
  expectAsTwin("made active");
  // Neither a dying puppet nor a disabled one is culled.
  puppet->SetLife(PuppetLife::Dead);
  puppet->SetCulled(true);
  EXPECT_FALSE(puppet->IsCulled());
  puppet->SetLife(PuppetLife::Alive);
  puppet->SetMode(PuppetMode::Disabled);
  puppet->SetCulled(true);
  EXPECT_FALSE(puppet->IsCulled());
}

// Culled, an active puppet's bodies sleep where they stand and its muscles rest, while its
// animation's clocks run on; whatever wakes a body drives the muscles again from the next
// step, and a puppet so woken stays awake until its life or mode changes.
TEST_F(PuppetWorld, CulledActivePuppetSleepsWhereItStandsUntilSomethingWakesIt) {
  Animate("Walk");
  Run(1);
  puppet->SetCulled(true);
  ASSERT_TRUE(puppet->IsCulled());
  EXPECT_TRUE(anim->IsCulled());
  for (const Puppet::Part& p : puppet->Parts())
    EXPECT_TRUE(p.body->IsSleeping()) << p.object->Name();
  const Vec3 hand = BodyAt(B::LeftForeArm);
  Run(0.5f);
  EXPECT_EQ(BodyAt(B::LeftForeArm), hand) << "held where it stood, not sagging";
  EXPECT_LT(glm::distance(BoneAt(B::LeftForeArm), hand), 1e-3f) << "the character shows it";

  Body(B::Head).AddForce({0, 0, -5}, ForceMode::VelocityChange);
  Run(kStep);
  EXPECT_FALSE(puppet->IsCulled());
  EXPECT_FALSE(anim->IsCulled());
  for (const Puppet::Part& p : puppet->Parts())
    EXPECT_FALSE(p.body->IsSleeping()) << p.object->Name();
  puppet->SetCulled(true);
  EXPECT_FALSE(puppet->IsCulled()) << "what woke it may still be there";
  Run(1);
  EXPECT_LT(WorstDistanceFromTargets(), 1.0f) << "walking on its animation again";

  // A change of life forgets the disturbance; a death wakes a culled puppet to fade.
  puppet->SetLife(PuppetLife::Dead);
  puppet->SetLife(PuppetLife::Alive);
  puppet->SetCulled(true);
  ASSERT_TRUE(puppet->IsCulled());
  puppet->SetLife(PuppetLife::Dead);
  EXPECT_FALSE(puppet->IsCulled());
  EXPECT_TRUE(puppet->IsDying());
  for (const Puppet::Part& p : puppet->Parts())
    EXPECT_FALSE(p.body->IsSleeping()) << p.object->Name();
}

// Turn of each jointed part about its hinge, from rest, in degrees.
float Turn(const Puppet::Part& child, const Puppet::Part& parent) {
  Quat q = glm::inverse(parent.object->GetTransform().Rotation()) *
           child.object->GetTransform().Rotation();
  if (q.w < 0) q = -q;
  return glm::degrees(2.0f * std::atan2(q.x, q.w));
}

TEST_F(PuppetWorld, LimbsStayWithinTheirJointLimitsUnderALargeImpulse) {
  puppet->dyingTime = 0;
  puppet->SetPinWeight(0);
  puppet->SetLife(PuppetLife::Dead);
  Run(0.1f);
  // Shins kicked forward and forearms backward: the wrong way for knees and elbows.
  for (B b : {B::LeftLeg, B::RightLeg}) Body(b).AddForce({0, 0, 400}, ForceMode::VelocityChange);
  for (B b : {B::LeftForeArm, B::RightForeArm})
    Body(b).AddForce({0, 0, -400}, ForceMode::VelocityChange);
  Body(B::Head).AddForce({0, 0, -300}, ForceMode::VelocityChange);
  const auto& parts = puppet->Parts();
  // Knees and elbows must never fold the wrong way (the hinges' limits are soft: a few
  // degrees past straight for a step under this kick); the ball-like joints (hips,
  // shoulders, spine, neck) are hinges here and may overshoot their range briefly.
  float worstFolding = 0, worstOther = 0;
  std::string where;
  Run(2, [&] {
    for (const Puppet::Part& p : parts) {
      if (p.parent < 0) continue;
      float lo, hi;
      ASSERT_TRUE(PuppetJointLimits(p.object->Name(), lo, hi));
      const float turn = Turn(p, parts[static_cast<std::size_t>(p.parent)]);
      const float outside = std::max(lo - turn, turn - hi);
      const bool folding = p.object->Name().find("Leg") != std::string::npos
                               ? p.object->Name().find("UpLeg") == std::string::npos
                               : p.object->Name().find("ForeArm") != std::string::npos;
      float& worst = folding ? worstFolding : worstOther;
      if (outside > worst) {
        worst = outside;
        if (folding) where = p.object->Name() + " at " + std::to_string(turn);
      }
    }
  });
  EXPECT_LT(worstFolding, 20.0f) << where;
  EXPECT_LT(worstOther, 45.0f);
}

TEST_F(PuppetWorld, DisabledPuppetHasNoPhysicsAndComesBackWithinItsLimits) {
  Animate("Idle");
  Run(0.5f);
  const std::size_t bodies = PhysicsWorld::Of(world).BodyCount();
  puppet->SetMode(PuppetMode::Disabled);
  Run(0.1f);
  EXPECT_EQ(PhysicsWorld::Of(world).BodyCount(), bodies - 11);
  // The animated pose shows: the bones move with the animation, not with the bodies.
  const Vec3 frozen = BodyAt(B::Head);
  bot->GetTransform().Translate({5, 0, 0});
  Run(0.2f);
  EXPECT_NEAR(BoneAt(B::Head).x, frozen.x + 5, 0.5f);
  // Back to active while bent: collapse first, then disable, then re-enable.
  puppet->SetMode(PuppetMode::Active);
  puppet->SetPinWeight(0);
  puppet->dyingTime = 0;
  puppet->SetLife(PuppetLife::Dead);
  Run(2);
  puppet->SetMode(PuppetMode::Disabled);
  Run(0.1f);
  puppet->SetMode(PuppetMode::Active);
  EXPECT_EQ(PhysicsWorld::Of(world).BodyCount(), bodies);
  Run(0.02f);
  for (const Puppet::Part& p : puppet->Parts()) {
    if (p.joint) {
      EXPECT_TRUE(p.joint->IsConnected()) << p.object->Name();
    }
  }
  for (B b : {B::LeftLeg, B::RightLeg}) Body(b).AddForce({0, 0, 300}, ForceMode::VelocityChange);
  const auto& parts = puppet->Parts();
  Run(1, [&] {
    for (const Puppet::Part& p : parts) {
      if (p.parent < 0) continue;
      float lo, hi;
      PuppetJointLimits(p.object->Name(), lo, hi);
      const float turn = Turn(p, parts[static_cast<std::size_t>(p.parent)]);
      ASSERT_GT(turn, lo - 45) << p.object->Name();
      ASSERT_LT(turn, hi + 45) << p.object->Name();
      if (p.object->Name() == "mixamorig:LeftLeg" || p.object->Name() == "mixamorig:RightLeg") {
        ASSERT_GT(turn, -10) << p.object->Name();  // knees still only fold backwards
      }
    }
  });
}

}  // namespace
}  // namespace ql
