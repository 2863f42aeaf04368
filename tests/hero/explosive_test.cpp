// Explosives on their own: what they announce on their first frame, the bullet bomb's launch
// at the hero, and the one out-of-sight report once one comes near him along the depth.
#include "game/hero/explosive.h"

#include <gtest/gtest.h>

#include "tests/hero/arrow_world.h"

namespace ql::test {
namespace {

// Adds a hero at the origin to the arrow world and records both explosive events in the order they
// arrive. The base SetUp has to run first, since it provides the world the hero is created in.
struct ExplosiveWorld : ArrowWorld {
  SceneObject* hero = nullptr;
  std::vector<ExplosiveDetails> announced, outOfSight;

  void SetUp() override {
    ArrowWorld::SetUp();
    hero = &world->CreateObject("Hero");
    hero->SetTag("Player");
    hero->GetTransform().SetPosition({0, 0, 0});
    EventManager::StartListening(Events::OnExplosiveInstantiated, [this](const EventPayload& d) {
      // The pointer form of any_cast gives null for a payload of another type, so a wrong payload
      // shows up as a missing entry and not as an exception.
      if (const auto* details = std::any_cast<ExplosiveDetails>(&d)) announced.push_back(*details);
    });
    EventManager::StartListening(Events::OnExplosiveOutOfSight, [this](const EventPayload& d) {
      if (const auto* details = std::any_cast<ExplosiveDetails>(&d)) outOfSight.push_back(*details);
    });
  }
  // A floating bomb (no gravity), so that only its own push can move it.
  Explosive& Bomb(Explosive::Type type, Vec3 at) {
    SceneObject& bomb = Box("Bomb", "Explosive", at, {2, 2, 2});
    RigidBody& body = bomb.AddComponent<RigidBody>();
    body.SetUseGravity(false);
    Explosive& explosive = bomb.AddComponent<Explosive>();
    // These are set after the component is added but before the first frame, which is when the
    // explosive reads them for its announcement and launch.
    explosive.type = type;
    explosive.impactRange = 30;
    return explosive;
  }
};

struct LaunchCase {
  const char* name;
  Explosive::Type type;
  float speedTowardTheHero;
};

class ExplosiveLaunch : public ExplosiveWorld, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(ExplosiveLaunch, AnnouncesItselfOnItsFirstFrameAndOnlyABulletBombFliesAtTheHero) {
  const LaunchCase& c = GetParam();
  // Off the hero's line on all three axes, so a push along the depth alone would not pass. The
  // distance is about 124.6, which makes the direction to him roughly (-0.24, -0.12, -0.96).
  const Vec3 start(30, 15, 120);
  Explosive& explosive = Bomb(c.type, start);
  EXPECT_TRUE(announced.empty()) << "not before its first frame";
  Steps(1);
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].reference.Get(), &explosive);
  EXPECT_EQ(announced[0].position, start);
  EXPECT_FLOAT_EQ(announced[0].impactRange, 30);
  const Vec3 toHero = glm::normalize(-start);
  const Vec3 velocity = explosive.Get<RigidBody>()->Velocity();
  // The part of the velocity that points at the hero and its whole length must be equal, which
  // leaves no room for sideways motion. The placed bomb has 0 for both.
  EXPECT_NEAR(glm::dot(velocity, toHero), c.speedTowardTheHero, 0.01f);
  EXPECT_NEAR(glm::length(velocity), c.speedTowardTheHero, 0.01f) << "straight at him";
  Steps(20);
  EXPECT_EQ(announced.size(), 1u) << "once";
}

INSTANTIATE_TEST_SUITE_P(
    Explosives, ExplosiveLaunch,
    ::testing::Values(LaunchCase{"BulletBomb", Explosive::Type::BulletBomb, 20},
                      LaunchCase{"PlacedBomb", Explosive::Type::Bomb, 0}),
    [](const ::testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

TEST_F(ExplosiveWorld, IsOutOfSightOnceWithinFortyAheadOfTheHeroEvenIfItNeverWentOff) {
  Explosive& explosive = Bomb(Explosive::Type::Bomb, {0, 10, 120});
  Steps(2);
  EXPECT_TRUE(outOfSight.empty());
  // Only the depth counts. The bomb is also 10 units higher, so the straight distance is about
  // 40.7, and a test on that would not report it yet.
  hero->GetTransform().SetPosition({0, 0, 80.5f});  // 39.5 behind it
  Steps(1);
  ASSERT_EQ(outOfSight.size(), 1u);
  EXPECT_EQ(outOfSight[0].reference.Get(), &explosive);
  EXPECT_TRUE(explosive.OutOfSight());
  EXPECT_FALSE(explosive.IsExplosiveExploded());
  // The gap goes back to 120 and then down to 20, so the bomb enters the range a second time
  // without a second report.
  hero->GetTransform().SetPosition({0, 0, 0});
  Steps(2);
  hero->GetTransform().SetPosition({0, 0, 100});
  Steps(2);
  EXPECT_EQ(outOfSight.size(), 1u) << "reported once";
}

TEST_F(ExplosiveWorld, AtExactlyFortyAheadItIsStillInSight) {
  // 140 less 100 is exactly 40, and the limit itself does not count as near. Without gravity the
  // bomb holds its place through all three frames.
  Bomb(Explosive::Type::Bomb, {0, 10, 140});
  hero->GetTransform().SetPosition({0, 0, 100});
  Steps(3);
  EXPECT_TRUE(outOfSight.empty());
}

}  // namespace
}  // namespace ql::test
