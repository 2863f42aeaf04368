// Arrows in flight against bots built from the shipped templates: the arrow's "Puppet" branch
// (the part it enters, the death type it records, the bot's reaction) and its "Wall" branch
// (a bot carried against a wall with an arrow stuck in it is pinned there).
#include <gtest/gtest.h>

#include "game/enemies/states/bot_kill.h"
#include "tests/enemies/bot_world.h"

namespace ql::test {
namespace {

using S = BotState;

// The bot stands at the origin facing -z; arrows come from the hero's side.
Vec3 PartCentre(BotWorld& w, Bot& bot, std::string_view bone) {
  return w.Part(bot, bone).Position() + Vec3(0, bone == "Head" ? 1.2f : 0.8f, 0);
}

TEST_F(BotWorld, AnArrowInTheHeadKillsWithAHeadShotAndStaysInTheHead) {
  Bot& bot = MakeBot();
  StartGame();
  const Vec3 head = PartCentre(*this, bot, "Head");
  Arrow& arrow = Fire(Arrow::Type::Default, head + Vec3(0, 0, -80), head);
  Run(0.3f);
  EXPECT_EQ(bot.GetCurrentArrowHitInHeadCount(), 1);
  EXPECT_EQ(bot.GetDeathType(), DeathType::HEAD_SHOT);
  EXPECT_EQ(finalShots, (std::vector<bool>{true}));
  EXPECT_EQ(arrow.GetTransform().Parent(), &Part(bot, "Head").GetTransform());
  EXPECT_TRUE(RunUntilDead(bot, 3));
  Run(0.3f);
  EXPECT_EQ(deadObjects, (std::vector<SceneObject*>{&bot.Object()}));
}

TEST_F(BotWorld, ThreeArrowsInTheChestKnockBackTwiceAndKillAirborne) {
  Bot& bot = MakeBot();
  StartGame();
  for (int i = 0; i < 2; ++i) {
    const Vec3 chest = PartCentre(*this, bot, "Spine1");
    Fire(Arrow::Type::Default, chest + Vec3(0, 0, -80), chest);
    Run(0.3f);
    EXPECT_EQ(bot.GetBotState(), S::Hit) << i;
    EXPECT_EQ(bot.GetCurrentArrowHitCount(), i + 1);
  }
  const Vec3 chest = PartCentre(*this, bot, "Spine1");
  Fire(Arrow::Type::Default, chest + Vec3(0, 0, -80), chest);
  Run(0.3f);
  EXPECT_EQ(bot.GetDeathType(), DeathType::AERIAL);
  EXPECT_TRUE(RunUntilDead(bot, 3));
}

TEST_F(BotWorld, AFrostArrowFreezesTheBotAndIsTakenBack) {
  Bot& bot = MakeBot();
  StartGame();
  const Vec3 chest = PartCentre(*this, bot, "Spine1");
  Arrow& arrow = Fire(Arrow::Type::Frost, chest + Vec3(0, 0, -80), chest);
  Run(0.3f);
  EXPECT_EQ(bot.GetBotState(), S::HitWithFrostArrow);
  EXPECT_TRUE(bot.IsBotFrosting());
  EXPECT_FALSE(arrow.Object().ActiveSelf()) << "back to its pool";
  EXPECT_EQ(bot.GetDeathType(), DeathType::NONE);
}

TEST_F(BotWorld, ABotCarriedAgainstAWallWithAnArrowInItIsPinnedThere) {
  Bot& bot = MakeBot();
  StartGame();
  const Vec3 chest = PartCentre(*this, bot, "Spine1");
  Arrow& arrow = Fire(Arrow::Type::Default, chest + Vec3(0, 0, -80), chest);
  Run(0.25f);
  ASSERT_EQ(bot.GetBotState(), S::Hit);
  ASSERT_EQ(arrow.GetTransform().Parent(), &Part(bot, "Spine1").GetTransform());
  // A wall where the stuck arrow now is, as if the knock-back had carried the bot into it.
  SceneObject& wall = world->CreateObject("Wall");
  wall.SetTag("Wall");
  wall.GetTransform().SetPosition(arrow.GetTransform().Position());
  wall.AddComponent<BoxCollider>().SetSize({30, 30, 2});
  Run(0.1f);
  EXPECT_EQ(bot.GetBotState(), S::Dead);
  EXPECT_EQ(bot.GetDeathType(), DeathType::WALL);
  EXPECT_TRUE(Part(bot, "Spine1").IsKinematic()) << "the torso stays on the wall";
  EXPECT_FALSE(Part(bot, "LeftLeg").IsKinematic()) << "the legs hang";
  EXPECT_TRUE(arrow.Body()->IsKinematic());
  Run(1.5f);
  EXPECT_EQ(arrow.GetTransform().Parent(), &Part(bot, "Spine1").GetTransform()) << "never drops";
}

}  // namespace
}  // namespace ql::test
