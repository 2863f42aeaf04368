// The bot core: counting arrows, causes of death, the recorded states the state host leaves
// behind, the host's own rules (water, falls, lying down, explosions, game start and end).
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/enemies/states/bot_kill.h"
#include "game/hero/explosive_details.h"
#include "tests/enemies/bot_world.h"

namespace ql::test {
namespace {

using S = BotState;
using Changes = std::vector<std::pair<BotState, BotState>>;

// MakeBot subscribes before it runs the first frame, so the list holds the bot's very first entry,
// recorded as Idle to Idle because Idle is also the value it starts from.
TEST_F(BotWorld, FirstFrameIsIdleWithAKinematicRagdollAndItsTuningRead) {
  Bot& bot = MakeBot();
  EXPECT_EQ(changes, (Changes{{S::Idle, S::Idle}}));
  EXPECT_EQ(bot.GetBotState(), S::Idle);
  EXPECT_EQ(bot.GetPuppet()->Mode(), PuppetMode::Kinematic);
  ASSERT_NE(bot.GetHip(), nullptr);
  EXPECT_NE(bot.GetHip()->Get<RigidBody>(), nullptr) << "the hip is the ragdoll's part";
  EXPECT_EQ(bot.GetHip()->Name(), "mixamorig:Hips");
  EXPECT_NE(bot.GetBotMeshRenderer(), nullptr);
  // Every part an arrow can reach has a hit config.
  for (const Puppet::Part& p : bot.GetPuppet()->Parts()) {
    // The part's object name is the lookup key, so a renamed bone or a missing entry in the
    // shipped template shows up here with its name.
    EXPECT_NE(bot.GetHitConfigFor(p.object->Name()), nullptr) << p.object->Name();
  }
  EXPECT_TRUE(bot.IsTargetable());
  EXPECT_TRUE(bot.IsStatic());
}

// One row of the arrow-counting table. The name becomes part of the test's name, so it may hold
// only letters and digits.
struct CountCase {
  const char* name;
  const char* thirdPart;
  float pauseBeforeThird;  // seconds: long enough to recover from the knock-backs, or not
  DeathType expected;
};

// BotWorld is a plain fixture without a parameter, so WithParamInterface is mixed in to supply
// GetParam().
class BotCounts : public BotWorld, public ::testing::WithParamInterface<CountCase> {};

// With the default counts two body arrows knock the bot back and the third kills: AERIAL
// while it is still recorded as Hit, LOW_HEALTH once it has recovered; a head arrow kills.
TEST_P(BotCounts, SecondBodyArrowKnocksBackAndTheThirdKills) {
  const CountCase& c = GetParam();
  Bot& bot = MakeBot();
  StartGame();
  Shoot(bot, "Spine1");
  EXPECT_EQ(bot.GetBotState(), S::Hit);
  // The pause is shorter than the knock-back, so the second arrow meets a bot still in Hit. It
  // lands on another part because the count belongs to the bot, not to the part.
  Run(0.2f);
  Shoot(bot, "LeftUpLeg");
  EXPECT_EQ(bot.GetBotState(), S::Hit);
  EXPECT_EQ(bot.GetDeathType(), DeathType::NONE);
  Run(c.pauseBeforeThird);
  // Checked again after the pause: waiting or recovering must not give a death type, so the one
  // read next comes from the third arrow.
  EXPECT_EQ(bot.GetDeathType(), DeathType::NONE);
  Shoot(bot, c.thirdPart);
  // On a lethal hit Shoot sets AERIAL first if the bot is in Hit and then LOW_HEALTH in either
  // case. The first type set is kept, so AERIAL survives in one row and LOW_HEALTH stands alone in
  // the other.
  EXPECT_EQ(bot.GetDeathType(), c.expected);
  EXPECT_EQ(finalShots, (std::vector<bool>{false}));
  EXPECT_TRUE(RunUntilDead(bot, 3));
  // Dead is recorded before the event goes out. Right after the death the count is still 0, and a
  // quarter of a second later it is exactly 1, so listeners must not expect both in the same
  // frame.
  EXPECT_EQ(Count(Events::OnBotDead), 0u);
  Run(0.25f);
  EXPECT_EQ(Count(Events::OnBotDead), 1u);
  EXPECT_EQ(deadObjects.front(), &bot.Object());
}

// The rows differ in the pause: after 0.2 s the bot is still in Hit, and after 6 s it has
// recovered, which alone decides the cause of death.
INSTANTIATE_TEST_SUITE_P(Defaults, BotCounts,
                         ::testing::Values(CountCase{"ThirdWhileHitIsAerial", "Spine1", 0.2f,
                                                     DeathType::AERIAL},
                                           CountCase{"ThirdAfterRecoveringIsLowHealth", "RightArm",
                                                     6, DeathType::LOW_HEALTH}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BotWorld, FirstHeadArrowKillsWithAHeadShot) {
  Bot& bot = MakeBot();
  StartGame();
  Shoot(bot, "Head");
  EXPECT_EQ(bot.GetDeathType(), DeathType::HEAD_SHOT);
  // The event's payload is true for a head shot and false for a kill through the body, and it is
  // sent once.
  EXPECT_EQ(finalShots, (std::vector<bool>{true}));
  // The object is checked and not the recorded state, because a kill on a bot that was not in Hit
  // ends up recorded as Hit.
  EXPECT_TRUE(dynamic_cast<BotKill*>(bot.CurrentBotState()));
  EXPECT_TRUE(RunUntilDead(bot, 3));
}

// The count does not depend on the arrow's type: frost is 1, the first ordinary arrow 2 without
// killing, and the next one 3, which is lethal.
TEST_F(BotWorld, EveryArrowTypeCounts) {
  Bot& bot = MakeBot();
  StartGame();
  Shoot(bot, "Spine1", Arrow::Type::Frost);
  EXPECT_EQ(bot.GetBotState(), S::HitWithFrostArrow);
  Shoot(bot, "Spine1");
  EXPECT_EQ(bot.GetCurrentArrowHitCount(), 2);
  EXPECT_EQ(bot.GetDeathType(), DeathType::NONE);
  Shoot(bot, "Spine1");
  EXPECT_NE(bot.GetDeathType(), DeathType::NONE) << "the second ordinary arrow is the third";
  EXPECT_TRUE(RunUntilDead(bot, 3));
}

TEST_F(BotWorld, TheFirstDeathTypeStaysAndIsAnnouncedOnce) {
  std::vector<DeathType> announced;
  // OnBotKill is static and the handler refers to a local vector. TearDown clears the event before
  // it destroys the world, so the handler is not called once the vector is gone.
  Bot::OnBotKill.Add([&](Bot*, DeathType type) { announced.push_back(type); });
  Bot& bot = MakeBot();
  StartGame();
  Shoot(bot, "Head");
  // The dying bot then drops into the water.
  for (int i = 0; i < 60 && bot.GetBotState() != S::Dead; ++i) {
    bot.GetTransform().Translate({0, -1, 0});
    Run(kFrame);
  }
  EXPECT_EQ(bot.GetBotState(), S::Dead);
  EXPECT_EQ(bot.GetDeathType(), DeathType::HEAD_SHOT);
  EXPECT_EQ(announced, (std::vector<DeathType>{DeathType::HEAD_SHOT}));
}

TEST_F(BotWorld, ADeadBotHitAgainOnlyFreezesItsRagdoll) {
  Bot& bot = MakeBot();
  StartGame();
  Shoot(bot, "Head");
  ASSERT_TRUE(RunUntilDead(bot, 3));
  // The list is copied after the death, so comparing it again shows that neither an ordinary nor a
  // frost arrow recorded anything more.
  const Changes before = changes;
  Shoot(bot, "Spine1");
  Shoot(bot, "Spine1", Arrow::Type::Frost);
  EXPECT_EQ(bot.GetBotState(), S::Dead);
  EXPECT_EQ(changes, before);
  EXPECT_EQ(bot.GetPuppet()->Mode(), PuppetMode::Disabled);
}

// One row of the blast table; the distance is given as a share of the impact range, so the limit
// can be read directly from the numbers.
struct BlastCase {
  const char* name;
  float shareOfRange;
  bool kills;
};

class BotBlasts : public BotWorld, public ::testing::WithParamInterface<BlastCase> {};

TEST_P(BotBlasts, KillOnlyWithinThreeQuartersOfTheirRange) {
  const BlastCase& c = GetParam();
  Bot& bot = MakeBot();
  ExplosiveDetails blast;
  blast.impactRange = 30;
  // With a range of 30 the limit lies at 22.5 units. A share of 0.8 puts the blast 24 away and
  // spares the bot, and 0.7 puts it 21 away and kills.
  blast.position = bot.GetTransform().Position() + Vec3(c.shareOfRange * 30, 0, 0);
  EventManager::TriggerEvent(Events::OnExplosiveExploded, blast);
  // The ragdoll becomes active in both cases, even for a blast too far to kill and before the game
  // has started.
  EXPECT_EQ(bot.GetPuppet()->Mode(), PuppetMode::Active);
  if (c.kills) {
    EXPECT_EQ(bot.GetDeathType(), DeathType::EXPLOSION);
    EXPECT_EQ(bot.GetBotState(), S::HitWithExplosion);
    // No arrow named a part, so the hip's body stands in as the part that was hit last.
    EXPECT_EQ(bot.GetLastHitPartRB(), bot.GetHip()->Get<RigidBody>());
    EXPECT_FALSE(bot.IsTargetable());
    // The kill is requested from inside the explosion reaction and recorded first. The outer
    // request finishes afterwards, so the explosion state is the one that stays.
    EXPECT_EQ(changes.back(), std::make_pair(S::KillWithFinalShot, S::HitWithExplosion));
    EXPECT_TRUE(RunUntilDead(bot, 3));
  } else {
    EXPECT_EQ(bot.GetDeathType(), DeathType::NONE);
    EXPECT_EQ(bot.GetBotState(), S::Idle);
  }
}

// Two rows sit on either side of three quarters, and the third covers a distance of zero.
INSTANTIATE_TEST_SUITE_P(Range, BotBlasts,
                         ::testing::Values(BlastCase{"AtEightTenths", 0.8f, false},
                                           BlastCase{"AtSevenTenths", 0.7f, true},
                                           BlastCase{"AtTheCentre", 0.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BotWorld, ABlastWithoutRangeHarmsNobody) {
  Bot& bot = MakeBot();
  ExplosiveDetails blast;
  // The range is left at its default and the distance is 0, so being as close as possible must not
  // be enough to kill.
  blast.position = bot.GetTransform().Position();
  EventManager::TriggerEvent(Events::OnExplosiveExploded, blast);
  EXPECT_EQ(bot.GetBotState(), S::Idle);
  EXPECT_EQ(bot.GetDeathType(), DeathType::NONE);
}

TEST_F(BotWorld, ABotHitByAnExplosiveArrowIgnoresBlasts) {
  Bot& bot = MakeBot();
  StartGame();
  // A single explosive arrow kills through the chest, where an ordinary one would just knock the
  // bot back.
  Shoot(bot, "Spine1", Arrow::Type::Explosive);
  EXPECT_EQ(bot.GetBotState(), S::HitWithExplosiveArrow);
  EXPECT_EQ(changes.back(), std::make_pair(S::KillWithFinalShot, S::HitWithExplosiveArrow));
  ExplosiveDetails blast;
  blast.impactRange = 30;
  // The blast sits right on the bot, well inside the lethal share, so distance cannot be what
  // spares it.
  blast.position = bot.GetTransform().Position();
  EventManager::TriggerEvent(Events::OnExplosiveExploded, blast);
  EXPECT_EQ(bot.GetBotState(), S::HitWithExplosiveArrow);
  EXPECT_NE(bot.GetDeathType(), DeathType::EXPLOSION);
  EXPECT_TRUE(RunUntilDead(bot, 3));
}

// Ground just under the hip: to the probe the bot lies down.
void RaiseGroundUnderHip(World& world, Bot& bot) {
  // The hip must be known already, so the bot needs its first frame before this. With the hip at
  // 10 the slab is centred at 6.5 and its top is at 7, 3 below the hip; its width of 20 leaves
  // room for sway.
  SceneObject& slab = world.CreateObject("Slab");
  const Vec3 hip = bot.GetHip()->GetTransform().Position();
  slab.GetTransform().SetPosition({hip.x, hip.y - 3 - 0.5f, hip.z});
  slab.AddComponent<BoxCollider>().SetSize({20, 1, 20});
}

// The ground probe runs before the game starts; only a frozen bot never times out.
TEST_F(BotWorld, DownForMoreThanFiveSecondsDiesWithoutADeathTypeEvenBeforeTheStart) {
  Bot& bot = MakeBot();
  RaiseGroundUnderHip(*world, bot);
  // 4.8 s stays below the five-second limit, and the half second allowed below ends at 5.3 s, so
  // the death has to fall close to the limit.
  Run(4.8f);
  EXPECT_TRUE(bot.IsBotRebalancing());
  EXPECT_EQ(bot.GetBotState(), S::Idle);
  EXPECT_TRUE(RunUntilDead(bot, 0.5f));
  EXPECT_EQ(bot.GetDeathType(), DeathType::NONE);
}

TEST_F(BotWorld, AFrozenBotNeverTimesOutWhileDown) {
  Bot& bot = MakeBot();
  RaiseGroundUnderHip(*world, bot);
  Run(4);
  Shoot(bot, "Spine1", Arrow::Type::Frost);
  // The frost lasts five seconds, so 4.5 s keeps the bot frozen throughout while the time on the
  // ground goes well beyond the limit.
  Run(4.5f);  // 8.5 s down, frozen since 4
  EXPECT_EQ(bot.GetBotState(), S::HitWithFrostArrow);
}

// One row of the sinking table; the water's height decides which of the two limits is met first.
struct FallCase {
  const char* name;
  float waterHeight;
  DeathType expected;
};

class BotFalls : public BotWorld, public ::testing::WithParamInterface<FallCase> {};

// Sinking: the water if the root reaches it first, else 20 below the starting hip height.
TEST_P(BotFalls, DieByWhicheverComesFirst) {
  const FallCase& c = GetParam();
  water->GetTransform().SetPosition({0, c.waterHeight, 0});
  Bot& bot = MakeBot();
  StartGame();
  // At half a unit a frame, water at -5 is met after about 10 steps and the fall limit of 20 after
  // about 40. Water at -60 would take all 120, so the fall wins there.
  for (int i = 0; i < 120 && bot.GetBotState() != S::Dead; ++i) {
    bot.GetTransform().Translate({0, -0.5f, 0});
    Run(kFrame);
  }
  EXPECT_EQ(bot.GetBotState(), S::Dead);
  EXPECT_EQ(bot.GetDeathType(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sinking, BotFalls,
                         ::testing::Values(FallCase{"WaterFirst", -5, DeathType::WATER},
                                           FallCase{"FallFirst", -60, DeathType::OFF_PLATFORM}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BotWorld, NothingWakesBeforeTheGameStarts) {
  Bot& bot = MakeBot();
  // Both the water and a hero 20 units away would make a started bot react, so a second spent in
  // Idle shows that the start is what holds it back.
  water->GetTransform().SetPosition({0, 50, 0});  // the bot stands under water
  HeroAt({0, 0, -20});
  Run(1);
  EXPECT_EQ(bot.GetBotState(), S::Idle);
  EXPECT_EQ(bot.GetPuppet()->Mode(), PuppetMode::Kinematic);
  StartGame();
  // One frame is enough for the ragdoll to wake and the water to kill; the near hero does not get
  // the bot to walk first.
  Run(kFrame);
  EXPECT_EQ(bot.GetPuppet()->Mode(), PuppetMode::Active);
  EXPECT_EQ(bot.GetBotState(), S::Dead);
  EXPECT_EQ(bot.GetDeathType(), DeathType::WATER);
}

TEST_F(BotWorld, ALostLevelSendsEveryLivingBotToIdleForGood) {
  Bot& walker = MakeBot("bot_default_a", {0, 0, 0});
  Bot& forced = MakeBot("bot_default_b", {40, 0, 0});
  Bot& dead = MakeBot("bot_default_c", {-40, 0, 0});
  HeroAt({0, 0, -60});
  StartGame();
  Run(kFrame);
  ASSERT_EQ(walker.GetBotState(), S::Walking);
  // ForcedIdle is entered by hand, so that the lost level is also seen to replace a state other
  // than Walking.
  forced.ChangeState(S::ForcedIdle);
  Shoot(dead, "Head");
  ASSERT_TRUE(RunUntilDead(dead, 3));
  // The payload is the outcome: false for a lost level, true for a won one. The handlers act
  // during the call, so the states are read without running a frame.
  EventManager::TriggerEvent(Events::OnGameOver, false);
  EXPECT_EQ(walker.GetBotState(), S::Idle);
  EXPECT_EQ(forced.GetBotState(), S::Idle);
  EXPECT_EQ(dead.GetBotState(), S::Dead);
  EXPECT_EQ(dead.GetPuppet()->Mode(), PuppetMode::Disabled);
  // The walker has moved while the third bot was dying, so the hero is placed relative to where it
  // stands now, near enough to set off a walk if it still could.
  HeroAt(walker.GetTransform().Position() + Vec3(0, 0, -10));
  Run(1);
  EXPECT_EQ(walker.GetBotState(), S::Idle);
  EXPECT_EQ(forced.GetBotState(), S::Idle);
}

TEST_F(BotWorld, AWonLevelStopsBotsWalkingButLeavesThemAsTheyAre) {
  Bot& bot = MakeBot();
  StartGame();
  // The level is won while the hero is still far off and the bot idle. He comes near afterwards,
  // so the bot staying in Idle means that it no longer starts walking.
  EventManager::TriggerEvent(Events::OnGameOver, true);
  HeroAt({0, 0, -20});
  Run(0.5f);
  EXPECT_EQ(bot.GetBotState(), S::Idle);
}

// One row of the table of lethal arrows: how the bot is prepared, what hits it and what can be
// observed directly afterwards.
struct LethalCase {
  const char* name;
  bool walking;  // walking when the lethal arrow comes, else recorded as Hit
  Arrow::Type type;
  Changes tail;  // the last callbacks right after the arrow
  BotState recorded;
  bool targetable;
};

class BotLethalHits : public BotWorld, public ::testing::WithParamInterface<LethalCase> {};

// What the recorded state reads after a lethal arrow, as the nested requests leave it.
TEST_P(BotLethalHits, LeaveTheRecordedStateTheNestedRequestsMake) {
  const LethalCase& c = GetParam();
  Bot& bot = MakeBot();
  HeroAt({0, 0, -60});
  StartGame();
  Run(kFrame);
  ASSERT_EQ(bot.GetBotState(), S::Walking);
  if (!c.walking) {
    Shoot(bot, "Spine1");
    ASSERT_EQ(bot.GetBotState(), S::Hit);
  }
  // The preparation records changes of its own, so the list is emptied here and must then match
  // the row's entries exactly, with no others.
  changes.clear();
  Shoot(bot, "Head", c.type);
  if (c.type == Arrow::Type::Combo1) Run(kFrame);  // the volley's kill comes a frame later
  EXPECT_EQ(changes, c.tail);
  EXPECT_EQ(bot.GetBotState(), c.recorded);
  EXPECT_EQ(bot.IsTargetable(), c.targetable);
  // The recorded state differs from row to row, but the object in charge is the kill in each, so
  // code that asks whether a bot is dying cannot rely on the recorded state alone.
  EXPECT_TRUE(dynamic_cast<BotKill*>(bot.CurrentBotState()));
  EXPECT_TRUE(RunUntilDead(bot, 3));
}

// From Walking, an ordinary arrow's kill is recorded first and Hit is written over it, so the bot
// ends as Hit and targetable. From Hit, the same state is entered again without a record of its
// own, so the kill stays recorded and the bot is not targetable.
INSTANTIATE_TEST_SUITE_P(
    Table, BotLethalHits,
    ::testing::Values(LethalCase{"OrdinaryOnWalking",
                                 true,
                                 Arrow::Type::Default,
                                 {{S::Walking, S::KillWithFinalShot},
                                  {S::KillWithFinalShot, S::Hit}},
                                 S::Hit,
                                 true},
                      LethalCase{"OrdinaryOnHit",
                                 false,
                                 Arrow::Type::Default,
                                 {{S::Hit, S::KillWithFinalShot}},
                                 S::KillWithFinalShot,
                                 false},
                      LethalCase{"VolleyArrow",
                                 true,
                                 Arrow::Type::Combo1,
                                 {{S::Walking, S::HitWithCombo1Arrow},
                                  {S::HitWithCombo1Arrow, S::KillWithFinalShot}},
                                 S::KillWithFinalShot,
                                 false},
                      LethalCase{"ExplosiveArrow",
                                 true,
                                 Arrow::Type::Explosive,
                                 {{S::Walking, S::KillWithFinalShot},
                                  {S::KillWithFinalShot, S::HitWithExplosiveArrow}},
                                 S::HitWithExplosiveArrow,
                                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BotWorld, ADyingBotCountsOrdinaryArrowsWithoutChangingState) {
  Bot& bot = MakeBot();
  StartGame();
  Shoot(bot, "Spine1");
  Shoot(bot, "Head");    // recorded Hit, kill running
  Shoot(bot, "Spine1");  // recorded Hit again: re-enters the kill, which stays
  ASSERT_TRUE(dynamic_cast<BotKill*>(bot.CurrentBotState()));
  changes.clear();
  bot.ChangeState(S::KillWithFinalShot);  // as an explosion reaction would record it
  Arrow& stuck = Shoot(bot, "LeftLeg");
  Shoot(bot, "LeftLeg", Arrow::Type::Explosive);
  // All five arrows count, including the three that arrive after the lethal one.
  EXPECT_EQ(bot.GetCurrentArrowHitCount(), 5);
  EXPECT_EQ(bot.GetLastHitArrowType(), Arrow::Type::Explosive);
  // An ordinary arrow still attaches to the part it struck although the bot is dying and its state
  // no longer changes.
  EXPECT_EQ(stuck.GetTransform().Parent(), &Part(bot, "LeftLeg").GetTransform());
  EXPECT_EQ(bot.GetBotState(), S::KillWithFinalShot);
  EXPECT_TRUE(RunUntilDead(bot, 3));
}

TEST_F(BotWorld, AWallPinHoldsTheTorsoAndLetsTheLimbsHang) {
  Bot& bot = MakeBot();
  StartGame();
  Shoot(bot, "Spine1");
  // One body arrow leaves the bot merely knocked back, so the death seen next comes from the wall
  // hit, and it is recorded at once without a frame.
  bot.HandleArrowWallHit();
  EXPECT_EQ(bot.GetBotState(), S::Dead);
  EXPECT_TRUE(Part(bot, "Spine1").IsKinematic());
  EXPECT_TRUE(Part(bot, "Hips").IsKinematic());
  // The head and legs must stay dynamic: a kinematic body ignores gravity, so they would freeze in
  // the air instead of hanging from the pinned torso.
  EXPECT_FALSE(Part(bot, "Head").IsKinematic());
  EXPECT_FALSE(Part(bot, "LeftLeg").IsKinematic());
  EXPECT_FALSE(Part(bot, "RightUpLeg").IsKinematic());
}

TEST_F(BotWorld, ArrowsStickInThePartExceptFrostAndExplosive) {
  Bot& bot = MakeBot();
  StartGame();
  Arrow& ordinary = Shoot(bot, "LeftArm");
  // The arrow's body turns kinematic so that physics no longer moves it, and as a child of the
  // part it then follows the ragdoll.
  EXPECT_TRUE(ordinary.Body()->IsKinematic());
  EXPECT_EQ(ordinary.GetTransform().Parent(), &Part(bot, "LeftArm").GetTransform());
  Arrow& blast = Shoot(bot, "LeftArm", Arrow::Type::Explosive);
  EXPECT_EQ(blast.GetTransform().Parent(), nullptr);
}

}  // namespace
}  // namespace ql::test

namespace ql::test {
namespace {

// A kill that starts again after the ragdoll has finished dying (a frost arrow took the bot
// out of its first kill) does not wait for a death notice that never comes again.
TEST_F(BotWorld, AKillAfterTheRagdollHasDiedAlreadyEndsAtOnce) {
  Bot& bot = MakeBot();
  StartGame();
  Shoot(bot, "Head");
  // This is the second arrow, so it freezes the bot without being the lethal third, and it
  // replaces the running kill.
  Shoot(bot, "Spine1", Arrow::Type::Frost);
  ASSERT_EQ(bot.GetBotState(), BotState::HitWithFrostArrow);
  Run(5.2f);  // thawed and walking, its ragdoll long dead
  ASSERT_EQ(bot.GetBotState(), BotState::Walking);
  ASSERT_FALSE(bot.GetPuppet()->IsDying());
  Shoot(bot, "Spine1");  // the third arrow
  // An ordinary kill is given up to 3 s elsewhere. The limit of 0.1 s, some six frames, would run
  // out if the new kill waited for the ragdoll.
  EXPECT_TRUE(RunUntilDead(bot, 0.1f));
}

}  // namespace
}  // namespace ql::test
