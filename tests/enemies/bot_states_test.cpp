// The bot's state objects: the registry, walking, knock-backs and recovery, frost, the kill
// throw, the gun and the dismantling bike.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/mesh_collider.h"
#include "game/enemies/bot_bike.h"
#include "game/enemies/bot_gun.h"
#include "game/enemies/frozen_bot.h"
#include "game/enemies/states/bot_dead.h"
#include "game/enemies/states/bot_hit.h"
#include "game/enemies/states/bot_idle.h"
#include "game/enemies/states/bot_in_bike_dead.h"
#include "game/enemies/states/bot_in_bike_walk.h"
#include "game/enemies/states/bot_kill.h"
#include "game/enemies/states/bot_rebalance.h"
#include "game/enemies/states/bot_walk.h"
#include "game/enemies/states/hulk_bot_walk.h"
#include "tests/enemies/bot_world.h"

namespace ql::test {
namespace {

using S = BotState;
using Changes = std::vector<std::pair<BotState, BotState>>;

// The object that serves a state, found by entering it.
IBotState* ObjectFor(Bot& bot, BotState state) {
  // The bot is left in the requested state, so a caller may read CurrentBotState() again
  // afterwards to examine the same object more closely.
  bot.ChangeState(state);
  return bot.CurrentBotState();
}

// No frame runs between the state requests below, so each object checked is the one the request
// itself put in place and not a later choice of the bot's update.
TEST_F(BotWorld, EachTypeGetsItsOwnObjectsWhereItOverridesAndTheDefaultsElsewhere) {
  Bot& plain = MakeBot("bot_default_a", {0, 0, 0});
  Bot& gunner = MakeBot("bot_hulk_gun", {40, 0, 0});
  Bot& rider = MakeBot("bot_in_bike", {-40, 0, 0});
  IBotState* idle = ObjectFor(plain, S::Idle);
  IBotState* forced = ObjectFor(plain, S::ForcedIdle);
  EXPECT_TRUE(dynamic_cast<BotIdle*>(idle));
  EXPECT_TRUE(dynamic_cast<BotIdle*>(forced));
  EXPECT_NE(idle, forced) << "every entry is an object of its own";
  EXPECT_TRUE(dynamic_cast<BotWalk*>(ObjectFor(plain, S::Walking)));
  // The cast to BotWalk above would also succeed for a class derived from it, so the bike's walk
  // is ruled out separately on the object that is still current.
  EXPECT_FALSE(dynamic_cast<BotInBikeWalk*>(plain.CurrentBotState()));
  EXPECT_TRUE(dynamic_cast<HulkBotWalk*>(ObjectFor(gunner, S::Walking)));
  EXPECT_TRUE(dynamic_cast<BotInBikeWalk*>(ObjectFor(rider, S::Walking)));
  EXPECT_TRUE(dynamic_cast<BotHit*>(ObjectFor(rider, S::Hit)));
  // A state nobody serves is recorded without an object.
  EXPECT_EQ(ObjectFor(plain, S::PropDestroyed), nullptr);
  // The recorded state and the serving object can disagree: the request is kept as the state even
  // though CurrentBotState() is null, so callers must check the pointer.
  EXPECT_EQ(plain.GetBotState(), S::PropDestroyed);
  EXPECT_TRUE(dynamic_cast<BotInBikeDead*>(ObjectFor(rider, S::Dead)));
  EXPECT_FALSE(dynamic_cast<BotInBikeDead*>(ObjectFor(gunner, S::Dead)));
  EXPECT_TRUE(dynamic_cast<BotDead*>(gunner.CurrentBotState()));
}

// A repeated hit reuses the same BotHit object and only moves its enter time forward. The list of
// changes therefore cannot show that the timeout restarted; the enter time has to.
TEST_F(BotWorld, TwoOrdinaryArrowsReEnterHitAndRestartItsTimeout) {
  Bot& bot = MakeBot();
  StartGame();
  Shoot(bot, "Spine1");
  auto* hit = dynamic_cast<BotHit*>(bot.CurrentBotState());
  ASSERT_NE(hit, nullptr);
  const float firstEntry = hit->StateEnterTime();
  Run(0.5f);
  changes.clear();
  Shoot(bot, "Spine1");
  EXPECT_TRUE(changes.empty()) << "a re-entry records nothing";
  EXPECT_EQ(bot.CurrentBotState(), hit);
  // Half a second passed between the arrows, so a restarted timer reads about 0.5 s later. The 0.4
  // margin leaves room for frame rounding, while an untouched timer would give a difference of 0.
  EXPECT_GT(hit->StateEnterTime(), firstEntry + 0.4f);
  EXPECT_EQ(bot.GetBotState(), S::Hit);
  Shoot(bot, "Spine1");
  // The list was emptied before the second arrow and no frame has run since, so the kill must be
  // the sole recorded change of both arrows.
  EXPECT_EQ(changes, (Changes{{S::Hit, S::KillWithFinalShot}}));
}

TEST_F(BotWorld, AKnockedBotBacksAwayFromTheHeroThenRecoversToWhatItDid) {
  Bot& bot = MakeBot();
  // The default hero stands 400 units off, where the bot stays idle. At 90 units it starts
  // walking, which gives the recovery a state other than Idle to return to.
  HeroAt({0, 0, -90});
  StartGame();
  Run(0.5f);
  ASSERT_EQ(bot.GetBotState(), S::Walking);
  const float before =
      glm::distance(bot.GetTransform().Position(), hero->GetTransform().Position());
  auto chestLead = [&] {  // how far the chest is ahead of the bot's place, toward the hero
    // The hero is on the negative z side, so the subtraction is positive while the chest leans
    // toward him. With the root at 0, a chest at -2 gives 2, and one thrown back to 1 gives -1.
    return bot.GetTransform().Position().z - Part(bot, "Spine1").Position().z;
  };
  const float upright = chestLead();
  Shoot(bot, "Spine1");
  auto* hit = dynamic_cast<BotHit*>(bot.CurrentBotState());
  ASSERT_NE(hit, nullptr);
  Run(0.1f);
  EXPECT_LT(chestLead(), upright - 1) << "the chest is thrown back";
  const HitConfig* config = bot.GetHitConfigFor("mixamorig:Spine1");
  ASSERT_NE(config, nullptr);
  // The first knock-back lasts half the part's rebalancing time. The value is a fixed duration and
  // does not count down, since it still reads in full after 0.1 s.
  EXPECT_FLOAT_EQ(hit->TimeToMoveToNextState(), config->rebalancingTime * 0.5f);
  // With a timeout T, 0.1 s has passed already, so this stops at T - 0.1, just before the end. The
  // 0.4 s run further down then carries the bot to T + 0.3, past it.
  Run(hit->TimeToMoveToNextState() - 0.2f);
  EXPECT_EQ(bot.GetBotState(), S::Hit);
  EXPECT_GT(glm::distance(bot.GetTransform().Position(), hero->GetTransform().Position()),
            before + 3);
  Run(0.4f);
  // The whole list is searched because the bot may have left Rebalancing again by now, in which
  // case the pair is no longer the last one.
  EXPECT_NE(std::find(changes.begin(), changes.end(), std::make_pair(S::Hit, S::Rebalancing)),
            changes.end());
  Run(0.5f);
  EXPECT_EQ(bot.GetBotState(), S::Walking);
  EXPECT_EQ(bot.LastStateBeforeHit(), S::Walking);
}

TEST_F(BotWorld, AKnockedBotThatIsDownNeitherBacksAwayNorTimesOut) {
  Bot& bot = MakeBot();
  StartGame();
  Shoot(bot, "Spine1");
  SceneObject& slab = world->CreateObject("Slab");  // ground just under the hip: down
  const Vec3 hip = bot.GetHip()->GetTransform().Position();
  // The slab is 1 high and centred 3.5 below the hip, so its top lies 3 below it, close enough for
  // the bot to count as down.
  slab.GetTransform().SetPosition({hip.x, hip.y - 3.5f, hip.z});
  slab.AddComponent<BoxCollider>().SetSize({20, 1, 20});
  const Vec3 at = bot.GetTransform().Position();
  Run(4.5f);
  EXPECT_TRUE(bot.IsBotRebalancing());
  EXPECT_EQ(bot.GetBotState(), S::Hit);
  // The place was noted after the arrow, so hardly any movement over 4.5 s means that the backing
  // away is suspended, not merely slow.
  EXPECT_LT(glm::distance(bot.GetTransform().Position(), at), 0.01f);
  EXPECT_TRUE(RunUntilDead(bot, 1.5f)) << "down for more than 5 s";
}

// The bot is built by hand because MakeBot runs the first frame before it returns, and the configs
// have to be gone by then. Clearing them on the copy leaves the library's template intact for
// others.
TEST_F(BotWorld, RebalancingWithoutAHitConfigLastsThreeTenthsAndWarns) {
  SceneObject* original = library->Template("templates/bots/bot_default_a.json");
  ASSERT_NE(original, nullptr);
  SceneObject& copy = world->Instantiate(*original, Vec3(0), Quat(1, 0, 0, 0));
  Bot& bot = *copy.Get<Bot>();
  bot.bodyPartToHitConfigs.clear();
  Run(kFrame);
  // The capture must exist before the arrow and the timeout, or the warning could be logged before
  // anything listens.
  LogCapture log;
  StartGame();
  Shoot(bot, "Spine1");
  auto* hit = dynamic_cast<BotHit*>(bot.CurrentBotState());
  ASSERT_NE(hit, nullptr);
  EXPECT_FLOAT_EQ(hit->TimeToMoveToNextState(), 5) << "the fallback timeout";
  // 5.05 s is just past the fallback timeout, so at most about 0.05 s of the recovery is spent.
  // The next 0.2 s ends near 0.25, still inside 0.3, and the last 0.15 s ends near 0.4, outside
  // it.
  Run(5.05f);
  auto* rebalance = dynamic_cast<BotRebalance*>(bot.CurrentBotState());
  ASSERT_NE(rebalance, nullptr);
  EXPECT_FLOAT_EQ(rebalance->TimeToMoveToNextState(), 0.3f);
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning,
                   "hitConfigForRB not found for mixamorig:Spine1, Should Ideally not happen!"));
  Run(0.2f);
  EXPECT_EQ(bot.GetBotState(), S::Rebalancing);
  Run(0.15f);
  EXPECT_EQ(bot.GetBotState(), S::Idle);
}

TEST_F(BotWorld, AFrozenBotTurnsBlueHoldsStillAndWalksAfterFiveSeconds) {
  Bot& bot = MakeBot();
  StartGame();
  // The materials are copied before the frost replaces them, so the thawed bot can be compared
  // with its own former look slot by slot.
  const auto looks = bot.GetBotMeshRenderer()->SharedMaterials();
  Shoot(bot, "Spine1", Arrow::Type::Frost);
  EXPECT_TRUE(bot.IsBotFrosting());
  for (int slot : {0, 1, 2}) {
    EXPECT_EQ(bot.GetBotMeshRenderer()->SharedMaterials()[static_cast<std::size_t>(slot)],
              bot.GetFrostMaterial());
  }
  EXPECT_TRUE(Part(bot, "Spine1").IsKinematic());
  EXPECT_TRUE(Part(bot, "LeftLeg").IsKinematic());
  // The two runs straddle the five seconds: 4.9 s is still frozen, and 4.9 + 0.2 = 5.1 s has
  // thawed.
  Run(4.9f);
  EXPECT_EQ(bot.GetBotState(), S::HitWithFrostArrow);
  Run(0.2f);
  EXPECT_EQ(bot.GetBotState(), S::Walking) << "walks, though it stood idle before";
  EXPECT_FALSE(bot.IsBotFrosting());
  EXPECT_EQ(bot.GetBotMeshRenderer()->SharedMaterials(), looks);
  EXPECT_FALSE(Part(bot, "Spine1").IsKinematic());
}

TEST_F(BotWorld, ASecondFrostArrowBreaksTheBotAtOnce) {
  Bot& bot = MakeBot();
  StartGame();
  // The object is fetched while the bot exists and is later used just as an address. The bot
  // itself may be read until the next frame, which removes it.
  SceneObject& object = bot.Object();
  Shoot(bot, "Spine1", Arrow::Type::Frost);
  Run(1);
  changes.clear();
  Shoot(bot, "Head", Arrow::Type::Frost);
  // The events were never cleared, so the exact match also shows that the first frost arrow raised
  // neither of them and that no final-shot event was sent.
  EXPECT_EQ(events,
            (std::vector<std::string>{Events::OnBotDead, Events::OnBotDyingBecaseOfFrostBreak}));
  EXPECT_EQ(deadObjects, (std::vector<SceneObject*>{&object}));
  EXPECT_EQ(brokenBots, (std::vector<Bot*>{&bot}));
  EXPECT_EQ(changes, (Changes{{S::HitWithFrostArrow, S::Dead}}));
  EXPECT_EQ(bot.GetBotState(), S::HitWithFrostArrow) << "no Dead is recorded";
  Run(kFrame);
  EXPECT_EQ(world->FindByName("Bot"), nullptr) << "the bot is gone";
  SceneObject* figure = world->FindByName("FrostBreak");
  ASSERT_NE(figure, nullptr);
  EXPECT_NE(figure->Get<FrozenBot>(), nullptr);
  Run(10.1f);
  EXPECT_EQ(world->FindByName("FrostBreak"), nullptr) << "the ice is gone ten seconds later";
}

TEST_F(BotWorld, TheMoveToPointIsWalkedOnceThenTheBotGoesForTheHero) {
  SceneObject* original = library->Template("templates/bots/bot_default_a.json");
  SceneObject& copy = world->Instantiate(*original, Vec3(0), Quat(1, 0, 0, 0));
  Bot& bot = *copy.Get<Bot>();
  const Vec3 point(30, 0, 0);
  // The point is set before the first frame, as it would be on a bot placed in a level, and the
  // copy is therefore made without MakeBot.
  bot.SetMoveToPosition(point);
  Run(kFrame);
  HeroAt({0, 0, -90});
  StartGame();
  Run(kFrame);
  ASSERT_EQ(bot.GetBotState(), S::Walking);
  auto* walk = dynamic_cast<BotWalk*>(bot.CurrentBotState());
  ASSERT_NE(walk, nullptr);
  Run(6);
  EXPECT_TRUE(walk->HasTravelledToMoveToPosition());
  // Knocked away from the point, it walks again toward the hero, not back to the point.
  bot.GetTransform().SetPosition({-20, 0, 0});
  // Leaving Walking and entering it again makes the bot choose its target anew, which is where a
  // walk back to the point would show.
  bot.ChangeState(S::Idle);
  bot.ChangeState(S::Walking);
  const Vec3 from = bot.GetTransform().Position();
  Run(1);
  const Vec3 step = bot.GetTransform().Position() - from;
  EXPECT_LT(step.z, -2) << "toward the hero";
  // From (-20, 0, 0) the way to the hero is (20, 0, -90), so 2 units of x come with 9 of z. Some
  // drift in x is expected; a walk to the point would be all x.
  EXPECT_LT(step.x, 2) << "not back to the move-to point";
}

TEST_F(BotWorld, AHeadKillIsThrownHardSixTimesInTenAndAlwaysByAnExplosiveArrow) {
  Bot& bot = MakeBot();
  StartGame();
  Shoot(bot, "Head");
  auto* kill = dynamic_cast<BotKill*>(bot.CurrentBotState());
  ASSERT_NE(kill, nullptr);
  const Vec3 b(0, 0, 0.5f);
  // With b at (0, 0, 0.5) the hard throw is (0, 150, 150) and the soft one (0, 0, 5), so the two
  // cannot be confused. The factors are applied in this order because the results are compared
  // exactly.
  const Vec3 hard = (b + Vec3(0, 0.5f, 0)) * 300.0f;
  const Vec3 soft = b * 10.0f;
  int hardCount = 0;
  const int draws = 2000;
  for (int i = 0; i < draws; ++i) {
    const Vec3 v = kill->FinalThrow(Part(bot, "Head"), b, Arrow::Type::Default);
    ASSERT_TRUE(v == hard || v == soft);
    hardCount += v == hard;
    EXPECT_EQ(kill->FinalThrow(Part(bot, "Head"), b, Arrow::Type::Explosive), hard);
  }
  // Over 2000 draws at 0.6 the standard deviation of the share is about 0.011, so a tolerance of
  // 0.04 is more than three and a half of them.
  EXPECT_NEAR(static_cast<double>(hardCount) / draws, 0.6, 0.04);
  EXPECT_EQ(kill->FinalThrow(Part(bot, "Spine1"), b, Arrow::Type::Default), hard);
  EXPECT_EQ(kill->FinalThrow(Part(bot, "Hips"), b, Arrow::Type::Default), hard);
  EXPECT_EQ(kill->FinalThrow(Part(bot, "LeftArm"), b, Arrow::Type::Default),
            (b + Vec3(0, 0.5f, 0)) * 200.0f);
}

TEST_F(BotWorld, AKilledBotGoesLimpIsThrownAndWearsTheDeadLook) {
  Bot& bot = MakeBot();
  StartGame();
  Shoot(bot, "Spine1");
  Shoot(bot, "Spine1");
  Shoot(bot, "Spine1");
  EXPECT_FALSE(bot.GetAnimator()->Enabled());
  EXPECT_EQ(bot.GetPuppet()->Life(), PuppetLife::Dead);
  EXPECT_EQ(bot.GetPuppet()->PinWeight(), 0);
  ASSERT_TRUE(RunUntilDead(bot, 2));
  // RunUntilDead stops at the first frame that finds the bot dead, so the speed is read before
  // gravity and contacts can wear it down.
  EXPECT_GT(Part(bot, "Spine1").Velocity().y, 20) << "the final throw";
  for (int slot : {0, 1, 2}) {
    EXPECT_EQ(bot.GetBotMeshRenderer()->SharedMaterials()[static_cast<std::size_t>(slot)],
              bot.GetDeadMaterial());
  }
}

TEST_F(BotWorld, TheGunBotStandsFacingTheHeroAndFiresOnlyWhileUpright) {
  Bot& bot = MakeBot("bot_hulk_gun");
  HeroAt({30, 0, -60});
  StartGame();
  Run(0.5f);
  ASSERT_EQ(bot.GetBotState(), S::Walking);
  EXPECT_LT(glm::length(bot.GetTransform().Position()), 0.01f) << "it never walks";
  const Vec3 toHero = glm::normalize(Vec3(30, 0, -60));
  // A dot product above 0.99 allows about 8 degrees of error in the heading.
  EXPECT_GT(glm::dot(bot.GetTransform().Forward(), toHero), 0.99f);
  EXPECT_EQ(bot.LastStateBeforeHit(), S::Idle);
  auto* gun = bot.Object().Get<BotGun>();
  ASSERT_NE(gun, nullptr);
  // A starting height far below the bot lets the height check pass whatever the animation does;
  // setting it to 100 further down makes the same check fail.
  gun->startingY = -100;
  bot.GetPuppet()->SetPinWeight(1);
  SceneObject* bomb = gun->Shoot();
  ASSERT_NE(bomb, nullptr);
  EXPECT_LT(glm::distance(bomb->GetTransform().Position(), gun->gun->GetTransform().Position()),
            0.01f);
  bot.GetPuppet()->SetPinWeight(0.8f);
  EXPECT_EQ(gun->Shoot(), nullptr) << "knocked";
  // The pin weight goes back to 1 first, so the next refusal can come from the height alone and
  // not from the knock.
  bot.GetPuppet()->SetPinWeight(1);
  gun->startingY = 100;
  EXPECT_EQ(gun->Shoot(), nullptr) << "fallen";
}

TEST_F(BotWorld, TheShootAnimationFiresBombs) {
  Bot& bot = MakeBot("bot_hulk_gun");
  bot.Object().Get<BotGun>()->startingY = -100;
  HeroAt({0, 0, -60});
  StartGame();
  // Shoot() is not called here: three seconds of the playing animation have to produce at least
  // two bombs by themselves.
  Run(3);
  EXPECT_GE(world->FindAllWithTag("Explosive").size(), 2u);
}

// The shipped bomb is a bullet bomb: it leaves the muzzle toward the hero instead of dropping
// at the gunner's feet.
TEST_F(BotWorld, TheGunBotsBombsFlyAtTheHero) {
  Bot& bot = MakeBot("bot_hulk_gun");
  auto* gun = bot.Object().Get<BotGun>();
  ASSERT_NE(gun, nullptr);
  gun->startingY = -100;
  HeroAt({0, 0, -60});
  StartGame();
  Run(0.5f);
  bot.GetPuppet()->SetPinWeight(1);
  SceneObject* bomb = gun->Shoot();
  ASSERT_NE(bomb, nullptr);
  // The bomb's place is noted before a frame runs, while it is still at the muzzle, so that the
  // later difference is pure flight.
  const Vec3 muzzle = bomb->GetTransform().Position();
  Run(0.25f);
  ASSERT_NE(bomb->Get<RigidBody>(), nullptr);
  const Vec3 velocity = bomb->Get<RigidBody>()->Velocity();
  const Vec3 flown = bomb->GetTransform().Position() - muzzle;
  // Height is left out on both sides, so a bomb that merely falls scores nothing. At 15 units per
  // second, 0.25 s gives 3.75 units, which clears the required 3.
  const Vec3 toHero = glm::normalize(Vec3(-muzzle.x, 0, -60 - muzzle.z));
  EXPECT_GT(glm::dot(Vec3(flown.x, 0, flown.z), toHero), 3) << "on its way to the hero";
  EXPECT_GT(glm::dot(Vec3(velocity.x, 0, velocity.z), toHero), 15);
}

TEST_F(BotWorld, ADyingRiderLeavesItsVehicleInPieces) {
  Bot& bot = MakeBot("bot_in_bike");
  StartGame();
  BotBike* bike = bot.GetBotBike();
  ASSERT_NE(bike, nullptr);
  ASSERT_TRUE(bike->shouldDismantle);
  Shoot(bot, "Head");
  ASSERT_TRUE(RunUntilDead(bot, 3));
  const auto colliders = bike->bike->GetAllInChildren<MeshCollider>(true);
  // Without this check an empty list would skip the loop and the test would pass with nothing
  // examined.
  ASSERT_FALSE(colliders.empty());
  for (MeshCollider* c : colliders) {
    EXPECT_TRUE(c->IsConvex());
    ASSERT_NE(c->Object().Get<RigidBody>(), nullptr);
    EXPECT_FLOAT_EQ(c->Object().Get<RigidBody>()->Mass(), 10);
  }
}

}  // namespace
}  // namespace ql::test
