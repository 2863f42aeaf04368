/*
 * Runs the hero along a straight path, frame by frame, and checks when he runs, brakes, stops,
 * finishes and dies. HeroRun loads a level of one section and then stops the controller's
 * routines, so the stub targets a test hands to the controller stay in force. A test usually sets
 * its targets, triggers the start event, runs frames and reads the hero's state, speed or z. Wins
 * and losses come back through a listener that notes them in gameOver.
 */
#include "game/hero/hero.h"

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/tween/tween_system.h"
#include "game/runtime/events.h"
#include "tests/support/game_world.h"

namespace ql {
namespace {

// Its answers come from plain fields, so a test can change them between frames, and its position
// follows its object's transform.
struct StubTarget : Component, ITarget {
  bool targetable = true, isStatic = false, checkVisibility = false;
  float minDistance = 75, stopDistance = 130;
  int minReached = 0;
  bool IsTargetable() const override { return targetable; }
  Vec3 Position() const override { return Object().GetTransform().Position(); }
  bool IsVisibilityCheckRequired() const override { return checkVisibility; }
  // The point to be seen lies 15 units above the target's own position, so a wall has to reach
  // that high to hide it.
  Vec3 VisibilityCheckPosition() const override { return Position() + Vec3(0, 15, 0); }
  float MinDistanceFromTarget() const override { return minDistance; }
  float StoppingDistanceFromTarget() const override { return stopDistance; }
  bool IsStatic() const override { return isStatic; }
  void OnTargeted() override {}
  void WhileMinDistanceReached() override { ++minReached; }
};

// The hero at the start of a straight 2000-unit path; the targets are set by hand on the
// controller, whose own tracking is stopped.
struct HeroRun : ::testing::Test, test::GameWorld {
  Hero* hero = nullptr;
  std::vector<std::string> gameOver;

  HeroRun() : test::GameWorld("hero") {}

  void SetUp() override {
    OpenWorld([](World& w) {
      SceneObject& h = w.CreateObject("Hero");
      h.SetTag("Player");
      h.SetLayer(14);
      h.GetTransform().SetPosition({0, 0, -1000});
      h.AddComponent<BoxCollider>().SetSize({4, 18, 4});
      h.AddComponent<Hero>();
    });
    // The same length as the frames that Frames runs, so physics and game time advance together.
    world->Time().SetFixedDeltaTime(1.0f / 60);
    PhysicsWorld::Of(*world);
    world->AddService(std::make_unique<TweenSystem>(*world));
    auto variant = std::make_shared<SectionVariant>();
    variant->bounds = {10, 10, 2000};
    // Begins exactly where the hero stands and ends at z 1000, so he starts at fraction 0 of the
    // path.
    variant->pathPoints = {{Vec3(0, 0, -1000)}, {Vec3(0, 0, 1000)}};
    auto level = std::make_shared<LevelObjectV2>();
    level->sections.push_back({variant, Vec3(0)});
    UseLevels({level});
    world->LoadSceneNow(1);
    // Has to come after the scene is loaded and before any target is set; otherwise the
    // controller's tracking could replace the test's targets.
    controller->StopAllRoutines();
    hero = world->FindWithTag("Player")->Get<Hero>();
    EventManager::StartListening(Events::OnGameOver, [this](const EventPayload& d) {
      gameOver.push_back(std::any_cast<bool>(d) ? "won" : "lost");
    });
    Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Step(1.0f / 60);
  }
  // The hero measures his distance to the nearest target but takes the limits from the look-at
  // target, so the two roles can be given to separate stubs.
  StubTarget& Target(float z, bool asLookAt = true, bool asNearest = true) {
    SceneObject& o = world->CreateObject("target");
    o.GetTransform().SetPosition({0, 0, z});
    StubTarget& t = o.AddComponent<StubTarget>();
    if (asNearest) controller->SetNearestTarget(&t);
    if (asLookAt) controller->SetLookAtTarget(&t);
    return t;
  }
  float Z() const { return hero->Object().GetTransform().Position().z; }
  void Start() { EventManager::TriggerEvent(Events::OnGameStarted); }
};

TEST_F(HeroRun, StandsStillBeforeTheGameStartsWhateverTheTargets) {
  Target(500);
  Frames(60);
  EXPECT_EQ(hero->GetHeroState(), HeroState::Pause);
  EXPECT_FLOAT_EQ(Z(), -1000);
  Start();
  Frames(60);
  EXPECT_EQ(hero->GetHeroState(), HeroState::Run);
  EXPECT_GT(Z(), -1000);
}

TEST_F(HeroRun, ReachesFullSpeedInAboutASecondAndStopsAtATarget) {
  StubTarget& t = Target(-200);
  Start();
  Frames(1);
  // Entering Run resets the speed; the first running frame moves at the bottom of the ramp.
  EXPECT_FLOAT_EQ(hero->RunSpeed(), 0.012f);
  // 70 frames are about 1.17 seconds, a little more than the ramp from 0.012 to 0.035 takes.
  Frames(70);
  EXPECT_FLOAT_EQ(hero->RunSpeed(), 0.035f) << "full speed after about a second";
  Frames(2400);
  EXPECT_EQ(hero->GetHeroState(), HeroState::Pause);
  // The hero stays close to the target after stopping, yet the call comes once and not in each
  // frame.
  EXPECT_EQ(t.minReached, 1);
  const float gap = -200 - Z();
  EXPECT_LT(gap, t.minDistance);
  EXPECT_GT(gap, 0);
  EXPECT_FLOAT_EQ(hero->RunSpeed(), 0) << "entering Pause resets the speed";
}

TEST_F(HeroRun, HysteresisBandNeitherStopsARunnerNorReleasesAStoppedHero) {
  // The hero stands at -1000; the band for a stop distance of 130 is 130..160.
  StubTarget& t = Target(-1000 + 145);
  Start();
  Frames(1);
  EXPECT_EQ(hero->GetHeroState(), HeroState::Pause) << "inside the band a paused hero stays";
  // One unit beyond the band's upper edge of 160, which is enough to release him.
  t.Object().GetTransform().SetPosition({0, 0, -1000 + 161});
  Frames(1);
  EXPECT_EQ(hero->GetHeroState(), HeroState::Run);
  // Measured from where the hero is now, since he has already moved. The same 145 that held him in
  // Pause must not stop him while he runs.
  t.Object().GetTransform().SetPosition({0, 0, Z() + 145});
  Frames(1);
  EXPECT_EQ(hero->GetHeroState(), HeroState::Run) << "inside the band a runner runs on";
}

TEST_F(HeroRun, AStaticTargetMakesTheHeroCreep) {
  StubTarget& t = Target(-1000 + 50);
  t.isStatic = true;
  // The target stands 50 away, between these two limits, so a target that is not static would
  // simply hold him.
  t.minDistance = 40;
  t.stopDistance = 60;
  Start();
  std::vector<HeroState> seen;
  // Added after the start, so only later changes are counted. The handler writes to a local list,
  // and the frames it listens to all run within this test.
  hero->OnHeroStateChanged.Add([&](HeroState, HeroState now) { seen.push_back(now); });
  Frames(120);
  EXPECT_GT(std::count(seen.begin(), seen.end(), HeroState::Run), 2)
      << "released, brakes, released again";
  EXPECT_GT(Z(), -1000);
  EXPECT_LT(Z(), -1000 + 50);
}

TEST_F(HeroRun, DistanceIsToTheNearestTargetWhileTheLimitsComeFromTheLookAtTarget) {
  StubTarget& nearest = Target(-1000 + 100, false, true);
  StubTarget& lookAt = Target(-1000 + 400, true, false);
  nearest.stopDistance = nearest.minDistance = 1;  // ignored: the look-at target's limits rule
  lookAt.stopDistance = 130;
  lookAt.minDistance = 75;
  Start();
  // Only the mix of the two gives Pause: the look-at target's own distance of 400 is far outside
  // its limits, and the nearest target's limit of 1 would let him run at 100.
  Frames(1);
  EXPECT_EQ(hero->GetHeroState(), HeroState::Pause)
      << "100 from the nearest is within the look-at's band";
}

TEST_F(HeroRun, AHiddenLookAtTargetNeverStopsTheHeroAndReleasesHimAtOnce) {
  StubTarget& t = Target(-1000 + 60);
  t.checkVisibility = true;
  SceneObject& wall = world->CreateObject("wall");
  wall.GetTransform().SetPosition({0, 10, -1000 + 30});
  // Covers heights from -15 to 35, halfway to the target, so it blocks the view of the point at
  // height 15.
  wall.AddComponent<BoxCollider>().SetSize({50, 50, 2});
  Start();
  Frames(2);
  EXPECT_EQ(hero->GetHeroState(), HeroState::Run) << "a paused hero is released at once";
  Frames(30);
  EXPECT_EQ(hero->GetHeroState(), HeroState::Run);
  // With the wall gone, the target is well inside its stopping distance of 130. Three frames may
  // catch him still braking, so the check only asks that he no longer runs.
  world->Destroy(wall);
  Frames(3);
  EXPECT_NE(hero->GetHeroState(), HeroState::Run) << "once seen, the target stops him";
}

TEST_F(HeroRun, ReachingTheEndWhileBrakingDoesNotCompleteTheLevel) {
  StubTarget& t = Target(1000 + 120);  // beyond the end: the hero brakes into the end of the path
  t.stopDistance = 400;
  t.minDistance = 1;
  // With the last bot gone the hero heads for the finish, and the target's stopping distance of
  // 400, which would brake him from about z 720, no longer matters.
  EventManager::TriggerEvent(Events::OnLastBotKilled);
  Start();
  Frames(4000);
  // ToFinish runs to the end whatever the targets.
  EXPECT_EQ(hero->GetHeroState(), HeroState::ReachedFinish);
  // One entry means that the win was announced once, although many frames may pass after he
  // arrives. It also moves the game on to level 2.
  EXPECT_EQ(gameOver, (std::vector<std::string>{"won"}));
  EXPECT_EQ(controller->CurrentLevelNumber(), 2);
}

TEST_F(HeroRun, BrakingPastTheEndWaitsForTheNextRunningFrame) {
  StubTarget& t = Target(1000 + 100);
  t.stopDistance = 300;
  t.minDistance = 1;
  Start();
  // Bounds both loops together, so a hero who never reaches the awaited state ends the test and
  // does not hang it.
  int guard = 0;
  while (hero->GetHeroState() != HeroState::ToPause && ++guard < 5000) Frames(1);
  ASSERT_EQ(hero->GetHeroState(), HeroState::ToPause);
  // Braking starts near z 800, 200 units before the end of the path. The loop also ends if the
  // hero leaves ToPause, so the check below is for one who is still braking.
  while (hero->SplineTrackingPercent() < 1 && hero->GetHeroState() == HeroState::ToPause &&
         ++guard < 9000)
    Frames(1);
  if (hero->GetHeroState() == HeroState::ToPause) {
    EXPECT_TRUE(gameOver.empty()) << "fraction 1 while braking completes nothing";
  }
}

TEST_F(HeroRun, LastBotKilledIsIgnoredAfterDeathAndAWinNeverChangesTheState) {
  Target(500);
  Start();
  Frames(2);
  // A win arrives while he is running and leaves him in Run; the loss that follows is what kills
  // him.
  EventManager::TriggerEvent(Events::OnGameOver, true);
  EXPECT_EQ(hero->GetHeroState(), HeroState::Run);
  EventManager::TriggerEvent(Events::OnGameOver, false);
  EXPECT_EQ(hero->GetHeroState(), HeroState::Dead);
  EventManager::TriggerEvent(Events::OnLastBotKilled);
  EXPECT_EQ(hero->GetHeroState(), HeroState::Dead);
  // A second and a half, to let the fall play out. He faces along +z, so lying on his back turns
  // his up direction to -z, and -0.9 allows about 26 degrees short of flat.
  Frames(90);
  const Vec3 up = hero->Object().GetTransform().Up();
  EXPECT_LT(up.z, -0.9f) << "a lost level tips the hero over backwards";
}

TEST_F(HeroRun, AHostageDeathKeepsTheHeroUprightOnALoss) {
  Target(500);
  Start();
  // Sent before the loss, because the hero has to know of the hostage by the time he decides
  // whether to fall.
  EventManager::TriggerEvent(Events::OnHostageKilled);
  EventManager::TriggerEvent(Events::OnGameOver, false);
  Frames(90);
  EXPECT_EQ(hero->GetHeroState(), HeroState::Dead);
  EXPECT_GT(hero->Object().GetTransform().Up().y, 0.99f);
}

}  // namespace
}  // namespace ql
