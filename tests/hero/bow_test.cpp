/*
 * Plays short scenes in a simulated level and checks how the bow aims, shoots, sounds, reloads and
 * stops when the level ends. A typical test waits for ReadyToFire, puts a box in view, injects a
 * tap on it and steps frames, then reads the bow's state, the busy arrows in the pools and the
 * animator triggers. The timings rest on one cycle: Fired lasts about 0.3 s and Loading about 0.1
 * s. Waits are rounded up to whole frames of 1/60 s, so they must stay clear of the limits they
 * probe. The CharacterBow fixture switches this bow off and drives BowChar, whose arrows come from
 * outside the pools.
 */
#include "game/hero/bow.h"

#include <gtest/gtest.h>

#include "engine/render/mesh_renderer.h"
#include "game/enemies/bot.h"
#include "game/hero/bow_char.h"
#include "game/hero/player_bow.h"
#include "tests/hero/bow_world.h"

namespace ql::test {
namespace {

using Bows = BowWorld;

// Rounded up to whole frames, the checks fall about 0.05, 0.13, 0.28, 0.33 and 0.45 s after the
// shot. They bracket three limits: the body's trigger at 0.1 s, the end of Fired at 0.3 s and the
// end of Loading at 0.4 s. Lengthening one wait shifts all the later checks.
TEST_F(Bows, RunsTheReleaseAndReloadCycleWithItsDelays) {
  std::vector<std::pair<BowState, BowState>> changes;
  // Listening must start before ReadyBow, because the first two recorded changes belong to the
  // start of the level. The shot's own changes therefore begin at index 2.
  bow->OnBowStateChanged.Add([&](BowState a, BowState b) { changes.emplace_back(a, b); });
  ReadyBow();
  ASSERT_EQ(changes.size(), 2u) << "start: Loading, then ReadyToFire";
  EXPECT_EQ(changes[0].second, BowState::Loading);
  // The box is 2 deep around z = 100, so its near face lies at z = 99, which is where the tap
  // aims.
  Box("Wall", {0, 12, 100}, {60, 60, 2});
  Tap(ScreenOf({0, 12, 99}));
  ASSERT_EQ(bow->GetBowState(), BowState::Fired);
  EXPECT_EQ(Busy(Arrow::Type::Default), 1u);
  EXPECT_EQ(haptic, std::vector<HapticKind>{HapticKind::MediumImpact});
  // At once: the bow snaps (fast release), the nocked arrow is gone, the effect is placed
  // one unit ahead of it and the woosh plays.
  EXPECT_FLOAT_EQ(bowModel->Speed(), 10);
  EXPECT_TRUE(bowModel->IsTriggerSet("Release"));
  EXPECT_FALSE(nocked->ActiveSelf());
  const SceneObject* effect = world->FindByName("ReleaseEffect");
  ASSERT_NE(effect, nullptr);
  const Vec3 ahead = nocked->GetTransform().Position() + kForward;
  EXPECT_NEAR(glm::distance(effect->GetTransform().Position(), ahead), 0, 0.05f)
      << "the body breathes";
  EXPECT_TRUE(woosh->IsPlaying());
  // The body's own release trigger comes a tenth of a second later (the archer sets one at
  // once on the same animator; clear it to see the bow's).
  body->ResetTrigger("Release");
  Seconds(0.05f);
  EXPECT_FALSE(body->IsTriggerSet("Release"));
  Seconds(0.07f);
  EXPECT_TRUE(body->IsTriggerSet("Release"));
  // The waits so far add up to 3 + 5 + 9 = 17 frames, about 0.283 s, just short of the 0.3 s after
  // which Fired ends. Three more frames cross that limit.
  Seconds(0.15f);  // 0.27 s after the shot
  EXPECT_EQ(bow->GetBowState(), BowState::Fired);
  Seconds(0.05f);
  ASSERT_EQ(bow->GetBowState(), BowState::Loading);
  EXPECT_TRUE(body->IsTriggerSet("Load"));
  EXPECT_TRUE(bowModel->IsTriggerSet("Load"));
  EXPECT_FLOAT_EQ(bowModel->Speed(), 1);
  // Loading brings the nocked arrow back, although the bow may not shoot until ReadyToFire.
  EXPECT_TRUE(nocked->ActiveSelf());
  Seconds(0.11f);
  EXPECT_EQ(bow->GetBowState(), BowState::ReadyToFire) << "the next shot 0.4 s after the last";
  ASSERT_EQ(changes.size(), 5u);
  EXPECT_EQ(changes[2], std::make_pair(BowState::ReadyToFire, BowState::Fired));
  EXPECT_EQ(changes[3], std::make_pair(BowState::Fired, BowState::Loading));
}

// The near face of the wall is at z = 120 - 1 = 119 and spans x 10 to 50 and y -10 to 30, so the
// aimed point (25, 8, 119) lies on it. Aiming off the centre line shows that the direction follows
// the tap and not merely the bow's forward axis.
TEST_F(Bows, TheArrowFliesFromTheNockedArrowStraightAtTheTappedPoint) {
  ReadyBow();
  Box("Wall", {30, 10, 120}, {40, 40, 2});
  const Vec3 aimed(25, 8, 119);
  const Vec2 screen = ScreenOf(aimed);
  const Vec3 expected = bow->TargetPointFor(screen);
  EXPECT_NEAR(expected.z, 119, 0.01f);
  // Read before the tap, since the shot hides the nocked arrow and its frame can move the
  // breathing body.
  const Vec3 start = nocked->GetTransform().Position();
  Tap(screen);
  std::vector<Arrow*> shot = BusyArrows(Arrow::Type::Default);
  ASSERT_EQ(shot.size(), 1u);
  const Vec3 v = shot[0]->Body()->Velocity();
  EXPECT_NEAR(glm::length(v), 400, 0.01f);
  // The dot product of two unit vectors is the cosine of the angle between them. A tolerance of
  // 1e-5 allows about 0.0045 rad, or a quarter of a degree.
  EXPECT_NEAR(glm::dot(glm::normalize(v), glm::normalize(expected - start)), 1, 1e-5f);
}

// The situations in which a tap must not shoot. A new one needs a case in MomentName and in the
// test's switch, and an entry in the Values list below.
enum class Moment { DuringFired, DuringLoading, OverTheInterface, AfterTheLevelEnded };
const char* MomentName(Moment m) {
  switch (m) {
    case Moment::DuringFired:
      return "DuringFired";
    case Moment::DuringLoading:
      return "DuringLoading";
    case Moment::OverTheInterface:
      return "OverTheInterface";
    case Moment::AfterTheLevelEnded:
      return "AfterTheLevelEnded";
  }
  // Reached only by a value without a case above. The result becomes part of a test name, where
  // gtest accepts only letters, digits and underscores, so each enumerator in the Values list
  // needs its own case.
  return "?";
}

struct IgnoredTaps : BowWorld, ::testing::WithParamInterface<Moment> {};

// Brings the bow into the given situation, taps once more and expects the same state and the same
// number of busy arrows as before that tap.
TEST_P(IgnoredTaps, FireNothing) {
  ReadyBow();
  Box("Wall", {0, 12, 100}, {60, 60, 2});
  const Vec2 screen = ScreenOf({0, 12, 99});
  // Busy arrows expected at the end: 1 where a valid first tap is needed to reach the situation,
  // otherwise 0.
  std::size_t before = 0;
  switch (GetParam()) {
    case Moment::DuringFired:
      Tap(screen);
      ASSERT_EQ(bow->GetBowState(), BowState::Fired);
      before = 1;
      break;
    case Moment::DuringLoading:
      Tap(screen);
      // 0.32 s becomes 20 frames, about 0.33 s after the shot. That is early enough in Loading,
      // which runs from about 0.3 to 0.4 s, for the state to hold through the frame of the second
      // tap as well.
      Seconds(0.32f);
      ASSERT_EQ(bow->GetBowState(), BowState::Loading);
      before = 1;
      break;
    case Moment::OverTheInterface:
      // Reports the whole screen as covered by the interface, so the position of the tap doesn't
      // matter.
      input->isOverInterface = [](Vec2) { return true; };
      break;
    case Moment::AfterTheLevelEnded:
      // Whatever the outcome, the bow is done for this level.
      EventManager::TriggerEvent(Events::OnGameOver, true);
      break;
  }
  const BowState state = bow->GetBowState();
  Tap(screen);
  EXPECT_EQ(Busy(Arrow::Type::Default), before);
  EXPECT_EQ(bow->GetBowState(), state);
  if (GetParam() == Moment::AfterTheLevelEnded) {
    // One second is well over the 0.4 s cycle, so a block that merely waited for a reload would
    // have ended by now.
    Seconds(1);
    Tap(screen);
    EXPECT_EQ(Busy(Arrow::Type::Default), 0u) << "taps stay ignored for good";
  }
}

INSTANTIATE_TEST_SUITE_P(Bow, IgnoredTaps,
                         ::testing::Values(Moment::DuringFired, Moment::DuringLoading,
                                           Moment::OverTheInterface, Moment::AfterTheLevelEnded),
                         [](const auto& info) { return std::string(MomentName(info.param)); });

// One arrangement of board and body part, with the depth at which the aim must end. Expected
// depths are near faces: the part is 4 deep at z = 80, giving 78, and the boards are 1 deep at z =
// 50, giving 49.5.
struct BoardCase {
  const char* name;
  bool board;
  Vec3 boardAt, boardSize;
  bool part;
  float expectedZ;  // of the target point
};

// The small board's height comes from the camera ray, which falls 8 units over 140 in depth. At z
// = 50, 110 units from the camera, it is at 20 - 110 * 8 / 140 = 13.71. A line from the part back
// to the origin is only about 7.8 high there, below the board's lower edge at 13.21.
struct TargetBoard : BowWorld, ::testing::WithParamInterface<BoardCase> {};

TEST_P(TargetBoard, RefinesToTheBodyPartOnlyWhenTheWayBackToTheBowIsBlocked) {
  const BoardCase& c = GetParam();
  const Vec3 partAt(0, 12, 80);
  // Layers 8 and 9 must match targetBoardLayer and puppetLayer in BuildScene, as the bow tells
  // boards from body parts by them.
  if (c.board) Box("Board", c.boardAt, c.boardSize, 8);
  if (c.part) Box("mixamorig:Spine1", partAt, {4, 4, 4}, 9, "Puppet");
  // Only the aim is queried, so the bow needn't be ready and nothing is shot.
  const Vec3 target = bow->TargetPointFor(ScreenOf(partAt));
  EXPECT_NEAR(target.z, c.expectedZ, 0.05f);
}

// The camera at (0, 20, -60) looks at a part at (0, 12, 80); the bow stands at the origin.
INSTANTIATE_TEST_SUITE_P(
    Bow, TargetBoard,
    ::testing::Values(
        // A board across the whole view: the way back from the part to the bow crosses it.
        BoardCase{"PartBehindABoardThatBlocksTheWayBack", true, {0, 12, 50}, {40, 40, 1}, true, 78},
        // A small board on the camera ray only: the way back passes beneath it.
        BoardCase{"BoardPointWhenTheWayBackIsClear", true, {0, 13.71f, 50}, {3, 1, 1}, true, 49.5f},
        BoardCase{"BoardPointWithNoPartBehind", true, {0, 12, 50}, {40, 40, 1}, false, 49.5f},
        BoardCase{"APartInTheOpenIsHitDirectly", false, {}, {}, true, 78},
        BoardCase{"AMissAimsAtTheWorldOrigin", false, {}, {}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks that one shot takes three arrows from the Combo1 pool and none from the default one, and
// that the type stays loaded for the next shot: two taps leave 3 + 3 = 6 busy.
TEST_F(Bows, Combo1FiresAParallelColumnOfThreeFromItsOwnPoolOnEveryTap) {
  // The type is chosen before the bow gets ready, so the first shot already uses it.
  arrows->LoadArrow(Arrow::Type::Combo1);
  ReadyBow();
  Box("Wall", {0, 12, 100}, {60, 60, 2});
  const Vec2 screen = ScreenOf({0, 12, 99});
  Tap(screen);
  EXPECT_EQ(Busy(Arrow::Type::Combo1), 3u);
  EXPECT_EQ(Busy(Arrow::Type::Default), 0u);
  EXPECT_EQ(haptic, std::vector<HapticKind>{HapticKind::HeavyImpact});
  std::vector<Arrow*> column = BusyArrows(Arrow::Type::Combo1);
  ASSERT_EQ(column.size(), 3u);
  const Vec3 p0 = column[0]->Body()->Position(), p1 = column[1]->Body()->Position(),
             p2 = column[2]->Body()->Position();
  EXPECT_NEAR(glm::distance(p0, p1 + kUp), 0, 1e-3f) << "the first one unit above";
  EXPECT_NEAR(glm::distance(p2, p1 - kUp), 0, 1e-3f) << "the third one unit below";
  const Vec3 v = column[1]->Body()->Velocity();
  EXPECT_NEAR(glm::length(v), 400, 0.01f);
  // Equal velocities, not just equal directions, keep the one-unit spacing for the whole flight.
  for (Arrow* a : column)
    EXPECT_NEAR(glm::distance(a->Body()->Velocity(), v), 0, 1e-3f) << "parallel";
  // Outlasts the 0.4 s cycle, as a tap during Fired or Loading would be ignored.
  Seconds(0.45f);
  Tap(screen);
  EXPECT_EQ(Busy(Arrow::Type::Combo1), 6u);
}

// A target height far beyond the five units that the body may follow, once on either side.
struct LeanCase {
  const char* name;
  float targetHeight;
};
struct BodyLean : BowWorld, ::testing::WithParamInterface<LeanCase> {};

// Separates the two directions of a shot: the body's lean is limited in height, the arrow's flight
// is not. With the pivot at a height of 13.09 and a target at 300, the body turns towards (20,
// 18.09, 100) while the arrow heads for (20, 300, 100).
TEST_P(BodyLean, TurnsAtMostFiveUnitsUpOrDownWhileTheArrowFliesStraight) {
  ReadyBow();
  const Vec3 start = nocked->GetTransform().Position();
  const Vec3 target(20, GetParam().targetHeight, 100);
  // Shooting directly, without a tap, allows a target that no box or camera ray has to reach.
  bow->Shoot(start, target);
  // Gives the body time to finish its turn before the direction is compared.
  Seconds(0.3f);
  const Vec3 from = pivot->GetTransform().Position();
  const float h = from.y + (GetParam().targetHeight > from.y ? 5.0f : -5.0f);
  const Vec3 lean = glm::normalize(Vec3(20, h, 100) - from);
  EXPECT_NEAR(glm::dot(pivot->GetTransform().Forward(), lean), 1, 1e-4f);
  std::vector<Arrow*> shot = BusyArrows(Arrow::Type::Default);
  ASSERT_EQ(shot.size(), 1u);
  EXPECT_NEAR(glm::dot(glm::normalize(shot[0]->Body()->Velocity()), glm::normalize(target - start)),
              1, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Bow, BodyLean,
                         ::testing::Values(LeanCase{"FarAbove", 300}, LeanCase{"FarBelow", -300}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two waits become 5 and 3 frames, so the sound is checked about 0.083 and 0.133 s after the
// shot, on either side of the 0.1 s limit.
TEST_F(Bows, OnlyTheFirstTenthOfASecondOfTheReleaseSoundIsHeard) {
  ReadyBow();
  Box("Wall", {0, 12, 100}, {60, 60, 2});
  Tap(ScreenOf({0, 12, 99}));
  ASSERT_TRUE(woosh->IsPlaying());
  Seconds(0.08f);
  EXPECT_TRUE(woosh->IsPlaying());
  Seconds(0.05f);
  EXPECT_FALSE(woosh->IsPlaying()) << "the clip lasts over half a second";
  GameController::Instance()->SetCanPlaySound(false);
  // About 0.53 s have passed since the first shot, so the bow is ready again and the second tap
  // isn't ignored as an early one.
  Seconds(0.4f);
  Tap(ScreenOf({0, 12, 99}));
  EXPECT_FALSE(woosh->IsPlaying()) << "sound switched off";
}

// The body rests at a local height of -13.09026 and sways by 0.15 either way. 120 frames are two
// seconds, enough to reach both ends.
TEST_F(Bows, BreathesBetweenTheTwoHeightsOfTheBody) {
  // Start values lie outside the possible range on the far side, so the first frame replaces both.
  float low = 0, high = -100;
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    const float y = man->GetTransform().LocalPosition().y;
    low = std::min(low, y);
    high = std::max(high, y);
  }
  EXPECT_NEAR(high, -12.94026f, 0.01f);
  EXPECT_NEAR(low, -13.24026f, 0.01f);
}

// The shot gets an instance but finds no Arrow on it. The missing haptic shows that the shot was
// given up, while the state still runs through Fired and Loading, so the bow doesn't get stuck.
TEST_F(Bows, AnEmptyPoolInstanceAbandonsTheShotButTheCycleGoesOn) {
  // A pool whose template carries no arrow (the key of the current type, made first).
  Pools().ReleasePool(ArrowPoolKey(Arrow::Type::Default));
  // SetUp has already made a pool under this key, so it has to be released before another can take
  // its place.
  Pools().CreatePool(ArrowPoolKey(Arrow::Type::Default), &world->CreateTemplateObject("Empty"), 2,
                     true);
  ReadyBow();
  Box("Wall", {0, 12, 100}, {60, 60, 2});
  Tap(ScreenOf({0, 12, 99}));
  EXPECT_EQ(bow->GetBowState(), BowState::Fired);
  EXPECT_TRUE(haptic.empty());
  Seconds(0.45f);
  EXPECT_EQ(bow->GetBowState(), BowState::ReadyToFire);
}

// No frame runs after the first, so each reaction checked here happens inside the SetHeroState or
// ChangeState call itself, and the bow's trigger that comes 0.1 s later can't be mistaken for the
// archer's.
TEST_F(Bows, TheArcherFollowsTheHeroAndTheReleaseWithOnePendingTrigger) {
  Frames(1);
  EXPECT_EQ(archer->GetState(), Archer::State::Pause);
  EXPECT_TRUE(body->IsTriggerSet("Pause"));
  hero->SetHeroState(HeroState::Run);
  EXPECT_EQ(archer->GetState(), Archer::State::Run);
  EXPECT_TRUE(body->IsTriggerSet("Run"));
  EXPECT_FALSE(body->IsTriggerSet("Pause")) << "the previous trigger is reset";
  hero->SetHeroState(HeroState::ToPause);
  EXPECT_TRUE(body->IsTriggerSet("ToPause"));
  EXPECT_FALSE(body->IsTriggerSet("Run"));
  hero->SetHeroState(HeroState::Pause);
  bow->ChangeState(BowState::Fired);
  EXPECT_EQ(archer->GetState(), Archer::State::ReleaseBow);
  EXPECT_TRUE(body->IsTriggerSet("Release"));
  EXPECT_FALSE(body->IsTriggerSet("Pause"));
  // A second shot in the same stop sets nothing new here.
  body->ResetTrigger("Release");
  bow->ChangeState(BowState::Loading);
  bow->ChangeState(BowState::Fired);
  EXPECT_FALSE(body->IsTriggerSet("Release"));
  EXPECT_EQ(archer->LastAnimationTrigger(), "Release");
  // The run to the finish is a run; a lost level changes nothing.
  hero->SetHeroState(HeroState::ToFinish);
  EXPECT_EQ(archer->GetState(), Archer::State::Run);
  hero->SetHeroState(HeroState::Dead);
  EXPECT_EQ(archer->GetState(), Archer::State::Run);
}

// A bot state and whether a bot in that state ends the level by touching the player.
struct Toucher {
  const char* name;
  BotState state;
  bool loses;
};
// Builds bots by hand: a root carrying the Bot and one body part with the tag, layer and collider
// of a puppet.
struct PlayerTouch : BowWorld, ::testing::WithParamInterface<Toucher> {
  Bot& MakeBot(BotState state, float x) {
    SceneObject& root = world->CreateObject("Bot");
    root.GetTransform().SetPosition({x, 0, 60});
    Bot& bot = root.AddComponent<Bot>();
    SceneObject& part = world->CreateObject("mixamorig:Spine1", &root);
    part.SetTag("Puppet");
    part.SetLayer(9);
    part.GetTransform().SetLocalPosition({0, 12, 0});
    part.AddComponent<RigidBody>().SetKinematic(true);
    part.AddComponent<BoxCollider>().SetSize({3, 4, 2});
    Frames(1);  // the bot's first frame records Idle
    // Set after that frame, otherwise recording Idle would replace the state under test.
    bot.SetBotState(state);
    return bot;
  }
  // Moves the bot from z = 60 to z = 3 in one go, keeping its x, then runs frames so that physics
  // can report the contact.
  void WalkIn(Bot& bot) {
    bot.Object().GetTransform().SetPosition({bot.Object().GetTransform().Position().x, 0, 3});
    Frames(3);
  }
};

// With the player at the origin, the trigger volume spans x -5 to 5, y 0 to 18 and z -4 to 8. A
// bot's part at height 12 is outside it at z = 60 and inside at z = 3.
TEST_P(PlayerTouch, LosesTheLevelOnceForALiveBot) {
  SceneObject& volume = world->CreateObject("BowTrigger", player);
  volume.SetLayer(14);
  BoxCollider& box = volume.AddComponent<BoxCollider>();
  box.SetTrigger(true);
  box.SetCentre({0, 9, 2});
  box.SetSize({10, 18, 12});
  PlayerBow& touch = volume.AddComponent<PlayerBow>();
  Frames(2);
  Bot& first = MakeBot(GetParam().state, 0);
  Frames(2);
  WalkIn(first);
  EXPECT_EQ(gameOver, GetParam().loses ? std::vector<bool>{false} : std::vector<bool>{});
  EXPECT_EQ(touch.IsGameOverEventSent, GetParam().loses);
  // The next live bot loses the level only if nothing did before.
  Bot& second = MakeBot(BotState::Walking, 2);
  Frames(2);
  WalkIn(second);
  EXPECT_EQ(gameOver, std::vector<bool>{false}) << "lost once";
}

INSTANTIATE_TEST_SUITE_P(Bow, PlayerTouch,
                         ::testing::Values(Toucher{"ForcedIdle", BotState::ForcedIdle, false},
                                           Toucher{"Dead", BotState::Dead, false},
                                           Toucher{"Walking", BotState::Walking, true},
                                           Toucher{"Hit", BotState::Hit, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Adds a second figure with a BowChar, its own animators and its own nocked arrow to the common
// scene.
struct CharacterBow : BowWorld {
  BowChar* bowChar = nullptr;
  SceneObject* charNocked = nullptr;
  AnimationStateMachine* charBody = nullptr;
  AnimationStateMachine* charBowModel = nullptr;

  void SetUp() override {
    BowWorld::SetUp();
    // Both bows react to taps, so the player's is switched off to leave BowChar alone with them.
    bow->SetEnabled(false);
    SceneObject& root = world->CreateObject("Character");
    // Kept inactive until the fields below are filled, so that BowChar doesn't wake up without its
    // references.
    root.SetActive(false);
    SceneObject& charMan = world->CreateObject("Man", &root);
    charBody = &charMan.AddComponent<AnimationStateMachine>();
    charBody->SetController(triggers);
    SceneObject& model = world->CreateObject("BowModel", &charMan);
    model.GetTransform().SetLocalPosition({0, 12, 2});
    charBowModel = &model.AddComponent<AnimationStateMachine>();
    charBowModel->SetController(triggers);
    charNocked = &world->CreateObject("DisplayArrow", &model);
    charNocked->AddComponent<MeshRenderer>();
    bowChar = &root.AddComponent<BowChar>();
    bowChar->man = &charMan;
    bowChar->bow = &model;
    bowChar->displayArrow = charNocked;
    bowChar->arrow = &ArrowTemplate(Arrow::Type::Default);
    bowChar->raycastLayers = kDefaultRaycastLayers & ~LayerBit(14);
    bowChar->arrowReleaseVelocity = 300;
    bowChar->releaseParticle = releaseEffect;
    root.SetActive(true);
    Frames(1);
    for (int i = 0; i < 60 && bowChar->GetBowState() != BowState::ReadyToFire; ++i) Frames(1);
  }
  // Arrows in flight outside the pools (the pools' free arrows are inactive).
  std::size_t LooseArrows() { return world->FindAll<Arrow>().size() - Busy(Arrow::Type::Default); }
};

// Nothing stands in the way of this tap. Bow would aim at the world origin here, but BowChar
// doesn't shoot at all. The wait of 0.6 s outlasts its launch delay of 0.4 s.
TEST_F(CharacterBow, AMissFiresNothing) {
  ASSERT_EQ(bowChar->GetBowState(), BowState::ReadyToFire);
  Tap(ScreenOf({0, 200, 100}));
  Seconds(0.6f);
  EXPECT_EQ(bowChar->GetBowState(), BowState::ReadyToFire);
  EXPECT_EQ(LooseArrows(), 0u);
}

// Rounded up to whole frames, the checks fall about 0.35, 0.43, 0.53, 0.83 and 1.03 s after the
// tap: no arrow yet, arrow launched, pose restored, Loading, ReadyToFire.
TEST_F(CharacterBow, LaunchesAFreshArrowFourTenthsOfASecondAfterTheTap) {
  ASSERT_EQ(bowChar->GetBowState(), BowState::ReadyToFire);
  // Set beforehand so that the test can see the shot switch running off and the end of the pose
  // switch it on again.
  charBody->SetBool("isRunning", true);
  Box("Wall", {0, 12, 100}, {60, 60, 2});
  Tap(ScreenOf({0, 12, 99}));
  ASSERT_EQ(bowChar->GetBowState(), BowState::Fired);
  EXPECT_TRUE(charBody->GetBool("isPunching_Left"));
  EXPECT_FALSE(charBody->GetBool("isRunning"));
  EXPECT_TRUE(charBowModel->IsTriggerSet("Release"));
  Seconds(0.35f);
  EXPECT_EQ(LooseArrows(), 0u);
  Seconds(0.07f);
  ASSERT_EQ(LooseArrows(), 1u);
  EXPECT_FALSE(charNocked->Get<MeshRenderer>()->Enabled()) << "only the nocked arrow's mesh hides";
  EXPECT_TRUE(charNocked->ActiveSelf());
  const Arrow* shot = world->FindAll<Arrow>().front();
  EXPECT_NEAR(glm::length(shot->Body()->Velocity()), 300, 0.01f);
  EXPECT_GT(shot->Body()->Velocity().z, 290);
  Seconds(0.1f);  // 0.52 s: the release effect, the pose back
  EXPECT_FALSE(charBody->GetBool("isPunching_Left"));
  EXPECT_TRUE(charBody->GetBool("isRunning"));
  EXPECT_EQ(bowChar->GetBowState(), BowState::Fired);
  Seconds(0.3f);  // 0.82 s
  EXPECT_EQ(bowChar->GetBowState(), BowState::Loading);
  EXPECT_TRUE(charNocked->Get<MeshRenderer>()->Enabled());
  Seconds(0.2f);
  EXPECT_EQ(bowChar->GetBowState(), BowState::ReadyToFire);
  // IgnoredTaps sends true with this event and here it is false: a bow stops for either outcome.
  EventManager::TriggerEvent(Events::OnGameOver, false);
  Tap(ScreenOf({0, 12, 99}));
  EXPECT_EQ(bowChar->GetBowState(), BowState::ReadyToFire) << "after the level ended";
}

}  // namespace
}  // namespace ql::test
