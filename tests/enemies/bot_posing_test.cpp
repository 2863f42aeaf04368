// Idle bots nobody can see or touch stop posing; seen again, hit or woken they pose at once,
// exactly as a bot that was posed all along.
#include <gtest/gtest.h>

#include "engine/anim/animation_state_machine.h"
#include "engine/puppet/puppet.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "tests/enemies/bot_world.h"

namespace ql::test {
namespace {

struct BotPosing : WithMainCamera<BotWorld> {
  // Bots placed on the same frame, so that their animation clocks agree.
  std::pair<Bot*, Bot*> MakeTwins(const Vec3& seenAt, const Vec3& unseenAt) {
    SceneObject* original = library->Template("templates/bots/bot_default_a.json");
    EXPECT_NE(original, nullptr);
    Bot* seen = world->Instantiate(*original, seenAt, Quat(1, 0, 0, 0)).Get<Bot>();
    Bot* unseen = world->Instantiate(*original, unseenAt, Quat(1, 0, 0, 0)).Get<Bot>();
    Run(kFrame);
    return {seen, unseen};
  }
  static bool Culled(Bot& bot) { return bot.GetPuppet()->IsCulled(); }
  // Every animated bone where the twin has it, and every body on its bone.
  static void ExpectPosedAlike(Bot& seen, Bot& other, const char* when) {
    const Transform* a = seen.GetTransform().Find("CharacterAnim");
    const Transform* b = other.GetTransform().Find("CharacterAnim");
    ASSERT_TRUE(a && b);
    int bones = 0;
    for (const Puppet::Part& p : other.GetPuppet()->Parts()) {
      const Transform* boneA = a->FindDeep(p.object->Name());
      const Transform* boneB = b->FindDeep(p.object->Name());
      ASSERT_TRUE(boneA && boneB) << p.object->Name();
      EXPECT_GT(std::abs(glm::dot(boneA->LocalRotation(), boneB->LocalRotation())), 1 - 1e-5f)
          << when << " " << p.object->Name();
      EXPECT_LT(glm::distance(boneA->LocalPosition(), boneB->LocalPosition()), 1e-4f)
          << when << " " << p.object->Name();
      EXPECT_LT(glm::distance(p.object->GetTransform().Position(), boneB->Position()), 1e-3f)
          << when << " " << p.object->Name();
      ++bones;
    }
    EXPECT_GT(bones, 8);
  }
};

TEST_F(BotPosing, AnUnseenFarBotHoldsStillAndPosesAtOnceWhenSeen) {
  HeroAt({0, 0, -450});
  // One within the hero's reach (never culled), one far and well off the camera's side.
  auto [seen, unseen] = MakeTwins({0, 0, -300}, {400, 0, -300});
  Run(0.5f);
  EXPECT_FALSE(Culled(*seen));
  ASSERT_TRUE(Culled(*unseen));
  for (const Puppet::Part& p : unseen->GetPuppet()->Parts()) EXPECT_TRUE(p.body->IsSleeping());
  const Vec3 held = Part(*unseen, "LeftForeArm").GetTransform().Position();
  Run(0.4f);
  EXPECT_EQ(Part(*unseen, "LeftForeArm").GetTransform().Position(), held);

  // The camera turns to it: posed in that very frame, as its twin is.
  LookFrom({0, 40, -450}, {400, 10, -300});
  Run(kFrame);
  EXPECT_FALSE(Culled(*unseen));
  ExpectPosedAlike(*seen, *unseen, "seen again");
  Run(0.3f);
  ExpectPosedAlike(*seen, *unseen, "watched");
}

TEST_F(BotPosing, FogHidesAsSurelyAsTheEdgeOfTheView) {
  HeroAt({0, 0, -450});
  // Straight ahead, but past the fog's end.
  auto [seen, fogged] = MakeTwins({0, 0, -200}, {0, 0, 400});
  Run(0.3f);
  EXPECT_FALSE(Culled(*seen));
  EXPECT_TRUE(Culled(*fogged));
  RenderScene::Of(*world).Settings().fog = false;
  Run(kFrame);
  EXPECT_FALSE(Culled(*fogged));
  ExpectPosedAlike(*seen, *fogged, "fog lifted");
}

TEST_F(BotPosing, AHitOrAWakeUnculsTheBotBeforeItReacts) {
  HeroAt({0, 0, -450});
  auto [seen, unseen] = MakeTwins({0, 0, -300}, {400, 0, -300});
  Run(0.3f);
  ASSERT_TRUE(Culled(*unseen));
  // An arrow on the unseen bot: it goes ragdoll from the pose it would be showing.
  Shoot(*unseen, "Spine1");
  EXPECT_FALSE(Culled(*unseen));
  EXPECT_EQ(unseen->GetBotState(), BotState::Hit);
  EXPECT_EQ(unseen->GetPuppet()->Mode(), PuppetMode::Active);
  Run(0.2f);
  EXPECT_FALSE(Culled(*unseen));

  // The hero coming near: never culled within its reach, out of view or not.
  auto [other, near] = MakeTwins({0, 0, -380}, {-400, 0, -300});
  Run(0.3f);
  ASSERT_TRUE(Culled(*near));
  HeroAt({-300, 0, -300});
  Run(kFrame);
  EXPECT_FALSE(Culled(*near));
  ExpectPosedAlike(*other, *near, "hero near");
}

// A culled bot keeps its last ground probe only while the scenery stands as it was.
TEST_F(BotPosing, AnUnseenBotStillFeelsItsGroundGo) {
  HeroAt({0, 0, -450});
  SceneObject& deck = world->CreateObject("Deck");
  deck.SetTag("Surface");
  deck.GetTransform().SetPosition({400, 1, -300});
  deck.AddComponent<BoxCollider>().SetSize({40, 2, 40});
  Bot& bot = MakeBot("bot_default_a", {400, 2, -300});
  Run(0.5f);
  ASSERT_TRUE(Culled(bot));
  EXPECT_FALSE(bot.GetNoSurfaceUnder());
  world->Destroy(*floor);
  world->Destroy(deck);
  Run(0.1f);
  EXPECT_TRUE(bot.GetNoSurfaceUnder());
  EXPECT_TRUE(RunUntilDead(bot, 6));
}

TEST_F(BotPosing, WithoutACameraEveryBotPoses) {
  world->Destroy(*camera);
  HeroAt({0, 0, -450});
  Bot& bot = MakeBot("bot_default_a", {400, 0, -300});
  Run(0.3f);
  EXPECT_FALSE(Culled(bot));
}

}  // namespace
}  // namespace ql::test
