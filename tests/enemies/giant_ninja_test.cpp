// Giants and ninjas, from the shipped templates: the giant's two explosive arrows and three
// frost arrows, the ninja's shield (arrows held, glancing off, breaking it; dropped on death
// and on a frost break), and a bot already dying from a blast staying dying.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/puppet/puppet.h"
#include "engine/render/mesh_renderer.h"
#include "game/enemies/ninja_bot_props.h"
#include "game/enemies/states/giant_bot_hit_with_explosive_arrow.h"
#include "game/enemies/states/giant_bot_hit_with_frost.h"
#include "game/enemies/states/ninja_bot_rebalancing_after_prop.h"
#include "game/enemies/states/ninja_bot_shield_destroyed.h"
#include "game/hero/explosive_details.h"
#include "game/register_game_types.h"
#include "tests/enemies/bot_world.h"

namespace ql::test {
namespace {

using S = BotState;

// Adds a count of destroyed shields to the bot world, and ways to place the hero and strike a
// shield. Shoot and StrikeShield hand the arrow straight to the bot or its shield, so the checks
// right after them see what happens inside the hit itself; whatever needs time is checked after
// Run. The world, the recorded changes and the events last for a whole test, so a test that looks
// at one hit clears the changes first.
struct GiantNinja : BotWorld {
  int shieldsDestroyed = 0;

  void SetUp() override {
    // The base goes first: it creates the bus that the listener below is registered with.
    BotWorld::SetUp();
    EventManager::StartListening(Events::OnShieldDestroyed,
                                 [this](const EventPayload&) { ++shieldsDestroyed; });
  }
  // Ahead of the bot, near enough that it walks toward him.
  void HeroInFront() { HeroAt({0, 0, -90}); }

  // Call this while the shield is still on the ninja. Once broken off it is no longer among the
  // ninja's children and the search finds nothing, so the tests take the reference before the
  // first strike.
  NinjaBotProps& ShieldOf(Bot& ninja) {
    NinjaBotProps* shield = ninja.Object().GetInChildren<NinjaBotProps>(true);
    EXPECT_NE(shield, nullptr);
    return *shield;
  }
  // An arrow of that type striking the shield, as the arrow hands it over.
  std::pair<Arrow*, bool> StrikeShield(NinjaBotProps& shield, Arrow::Type type) {
    SceneObject& o = world->CreateObject("Arrow");
    o.AddComponent<RigidBody>().SetUseGravity(false);
    Arrow& arrow = o.AddComponent<Arrow>();
    arrow.arrowType = type;
    arrow.Init();
    // The shield's own position serves as the point of impact, so no flight or collision is
    // involved. The result is true only when the shield keeps the arrow; a glancing, breaking or
    // explosive arrow gives false.
    const bool held = shield.HandleSwordHit(shield.GetTransform().Position(), arrow);
    return {&arrow, held};
  }
  float DistanceFromHero(const Bot& bot) const {
    return glm::distance(bot.GetTransform().Position(), hero->GetTransform().Position());
  }
};

// ---- giant: explosive arrows ----

TEST_F(GiantNinja, AGiantSurvivesItsFirstExplosiveArrowBacksAwayAndDiesOfTheSecondAMinuteLater) {
  Bot& giant = MakeBot("bot_giant");
  HeroInFront();
  StartGame();
  Run(0.5f);
  // Measured after half a second of walking toward the hero, so the later gain of more than 3 is
  // counted from where the arrow struck, not from the starting place.
  const float before = DistanceFromHero(giant);
  Shoot(giant, "Spine1", Arrow::Type::Explosive);
  // The pointer is kept for the whole test. The count reads 1 here and 2 after the second arrow
  // from the same object, so it has to outlast the minute between them.
  auto* state = dynamic_cast<GiantBotHitWithExplosiveArrow*>(giant.CurrentBotState());
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(giant.GetBotState(), S::HitWithExplosiveArrow);
  EXPECT_EQ(state->NumberOfExplosiveHits(), 1);
  EXPECT_FALSE(state->ShouldKill());
  EXPECT_EQ(giant.GetBotMeshRenderer()->SharedMaterials()[1], giant.GetHitWithExplosionMaterial())
      << "marked by the blast";
  Run(1);
  EXPECT_EQ(giant.GetBotState(), S::HitWithExplosiveArrow);
  EXPECT_GT(DistanceFromHero(giant), before + 3) << "backs away from the hero";
  // With the second already run this makes 60 + 3540 = 3600 frames, a full minute in which the
  // first blast must not turn deadly.
  Run(59);
  EXPECT_NE(giant.GetDeathType(), DeathType::EXPLOSION);
  EXPECT_NE(giant.GetBotState(), S::Dead) << "a giant takes more than one explosive arrow";
  EXPECT_EQ(giant.GetBotMeshRenderer()->SharedMaterials()[1], giant.GetHitWithExplosionMaterial())
      << "and stays marked";

  // Shoot may record a death type for a head hit before handing it over, yet the giant still
  // enters the explosive state first. The second hit only makes ShouldKill true; the kill itself
  // comes with the next step.
  Shoot(giant, "Head", Arrow::Type::Explosive);
  EXPECT_EQ(giant.GetBotState(), S::HitWithExplosiveArrow);
  EXPECT_EQ(state->NumberOfExplosiveHits(), 2);
  EXPECT_TRUE(state->ShouldKill());
  Run(kFrame);
  EXPECT_EQ(giant.GetBotState(), S::KillWithFinalShot) << "killed on the next frame";
  EXPECT_TRUE(RunUntilDead(giant, 3));
}

// ---- giant: frost arrows ----

TEST_F(GiantNinja, AChilledGiantWalksOnAtOnceAndKeepsTheIceOnItsFirstSlot) {
  Bot& giant = MakeBot("bot_giant");
  StartGame();
  // A copy of the materials from before the hit, to tell the slot that changes from the one that
  // must not.
  const auto looks = giant.GetBotMeshRenderer()->SharedMaterials();
  Shoot(giant, "Spine1", Arrow::Type::Frost);
  auto* frost = dynamic_cast<GiantBotHitWithFrost*>(giant.CurrentBotState());
  ASSERT_NE(frost, nullptr);
  EXPECT_EQ(frost->CurrentArrowCount(), 1);
  EXPECT_FALSE(frost->IsFrostOn());
  EXPECT_FLOAT_EQ(giant.GetPuppet()->MuscleSpring(), 500);
  Run(kFrame);
  EXPECT_EQ(giant.GetBotState(), S::Walking) << "a chill does not hold it";
  // Longer than the five seconds a full freeze lasts, so the ice still on the first slot shows
  // that a chill does not wear off in that time.
  Run(6);
  const auto now = giant.GetBotMeshRenderer()->SharedMaterials();
  EXPECT_EQ(now[0], giant.GetIceMaterial());
  EXPECT_EQ(now[1], looks[1]);
  EXPECT_FALSE(Part(giant, "Spine1").IsKinematic());
  EXPECT_FLOAT_EQ(giant.GetPuppet()->MuscleSpring(), 500);
  EXPECT_EQ(frost->CurrentArrowCount(), 1) << "the next frost arrow freezes";
}

TEST_F(GiantNinja, AGiantFreezesOnItsSecondFrostArrowThawsAfterFiveSecondsAndStartsCountingAgain) {
  Bot& giant = MakeBot("bot_giant");
  StartGame();
  const auto looks = giant.GetBotMeshRenderer()->SharedMaterials();
  Shoot(giant, "Spine1", Arrow::Type::Frost);
  // Lets the giant walk on after the chill, so the second arrow meets a moving giant and the count
  // of 1 must have lasted outside the frost state.
  Run(0.5f);
  Shoot(giant, "Spine1", Arrow::Type::Frost);
  auto* frost = dynamic_cast<GiantBotHitWithFrost*>(giant.CurrentBotState());
  ASSERT_NE(frost, nullptr);
  EXPECT_TRUE(frost->IsFrostOn());
  EXPECT_TRUE(Part(giant, "LeftLeg").IsKinematic());
  // A chill covers slot 0 alone; the freeze takes the first three.
  for (std::size_t slot : {0u, 1u, 2u})
    EXPECT_EQ(giant.GetBotMeshRenderer()->SharedMaterials()[slot], giant.GetFrostMaterial());
  // 294 frames here and 12 below stop at 4.9 and 5.1 seconds, a tenth on either side of the thaw.
  Run(4.9f);
  EXPECT_EQ(giant.GetBotState(), S::HitWithFrostArrow);
  Run(0.2f);
  EXPECT_EQ(giant.GetBotState(), S::Walking);
  EXPECT_FALSE(frost->IsFrostOn());
  EXPECT_EQ(frost->CurrentArrowCount(), 0);
  // Compares the whole list with the one from before the first arrow, so the ice of the chill must
  // be gone along with the frost.
  EXPECT_EQ(giant.GetBotMeshRenderer()->SharedMaterials(), looks);
  EXPECT_FALSE(Part(giant, "LeftLeg").IsKinematic());

  Shoot(giant, "Spine1", Arrow::Type::Frost);
  EXPECT_EQ(frost->CurrentArrowCount(), 1);
  EXPECT_FALSE(frost->IsFrostOn()) << "only chilled again";
  Run(kFrame);
  EXPECT_EQ(giant.GetBotState(), S::Walking);
}

TEST_F(GiantNinja, AFrozenGiantHitAThirdTimeBreaksWithoutTheCommonFrostBreakEvent) {
  Bot& giant = MakeBot("bot_giant");
  StartGame();
  SceneObject& object = giant.Object();
  Shoot(giant, "Spine1", Arrow::Type::Frost);
  Run(0.5f);
  Shoot(giant, "Spine1", Arrow::Type::Frost);
  Run(1);
  // Drops the changes from the first two arrows, leaving only the step from frozen to dead to
  // compare.
  changes.clear();
  Shoot(giant, "Head", Arrow::Type::Frost);
  // The event list was never cleared, so this also shows that neither of the earlier arrows raised
  // a recorded event. The death is announced within the hit, before any frame runs.
  EXPECT_EQ(events, std::vector<std::string>{Events::OnBotDead});
  EXPECT_EQ(deadObjects, std::vector<SceneObject*>{&object});
  EXPECT_TRUE(brokenBots.empty());
  EXPECT_EQ((changes), (std::vector<std::pair<S, S>>{{S::HitWithFrostArrow, S::Dead}}));
  Run(kFrame);
  // The giant is gone after this frame, so from here the world is searched by name and the bot is
  // not touched.
  EXPECT_EQ(world->FindByName("Bot"), nullptr);
  EXPECT_NE(world->FindByName("FrostBreak"), nullptr);
}

// ---- ninja: the shield ----

TEST_F(GiantNinja, TheFirstArrowSticksTheSecondGlancesOffTheThirdBreaksTheShieldAndTakesThemAll) {
  Bot& ninja = MakeBot("bot_ninja");
  HeroInFront();
  StartGame();
  Run(0.5f);
  NinjaBotProps& shield = ShieldOf(ninja);
  // Kept apart from the ninja because the break takes the shield off its arm. It may be used only
  // until the next frame, when the shield is destroyed.
  SceneObject& shieldObject = shield.Object();
  const auto [first, held1] = StrikeShield(shield, Arrow::Type::Default);
  EXPECT_TRUE(held1);
  EXPECT_TRUE(first->Body()->IsKinematic());
  EXPECT_EQ(first->GetTransform().Parent(), &shield.GetTransform());
  auto* plate = shieldObject.GetInChildren<MeshRenderer>();
  ASSERT_NE(plate, nullptr);
  ASSERT_GE(plate->SharedMaterials().size(), 4u);
  EXPECT_EQ(plate->SharedMaterials()[0], shield.channel0Material) << "shows the strike";
  EXPECT_EQ(plate->SharedMaterials()[3], shield.channel3Material);

  const auto [second, held2] = StrikeShield(shield, Arrow::Type::Default);
  EXPECT_FALSE(held2);
  EXPECT_FALSE(shield.IsShieldDetached());
  EXPECT_EQ(ninja.GetBotState(), S::Walking);

  const auto [third, held3] = StrikeShield(shield, Arrow::Type::Default);
  EXPECT_FALSE(held3);
  EXPECT_TRUE(shield.IsShieldDetached());
  EXPECT_EQ(shieldsDestroyed, 1);
  EXPECT_EQ(ninja.GetBotState(), S::PropDestroyed);
  EXPECT_TRUE(dynamic_cast<NinjaBotShieldDestroyed*>(ninja.CurrentBotState()));
  EXPECT_TRUE(ninja.ArePropsDestroyed());
  // The arrow that stuck, the one that glanced off and the one that broke the shield are all put
  // away.
  for (Arrow* arrow : {first, second, third}) EXPECT_FALSE(arrow->Object().ActiveSelf());
  EXPECT_EQ(shieldObject.GetTransform().Parent(), nullptr) << "broken off the arm";
  EXPECT_EQ(ninja.Object().GetInChildren<NinjaBotProps>(true), nullptr);
  Run(kFrame);
  EXPECT_EQ(world->FindByName("Shield"), nullptr);
  EXPECT_NE(world->FindByName("BrokenShield"), nullptr) << "its pieces";

  // Knocked back, a short recovery, then it walks on without its shield.
  Run(3);
  EXPECT_EQ(ninja.GetBotState(), S::Walking);
  // The recovery is over by the time three seconds have run, so it is looked for among the
  // recorded changes and not in the current state.
  bool recovered = false;
  for (const auto& [from, to] : changes)
    recovered |= from == S::PropDestroyed && to == S::RebalancingAfterPropDestroyed;
  EXPECT_TRUE(recovered);
  // Either answer will do: the trigger may still be waiting or the animator may already have
  // entered the state.
  EXPECT_TRUE(ninja.GetAnimator()->IsTriggerSet("WalkWithoutProps") ||
              ninja.GetAnimator()->CurrentState() == "WalkWithoutProps");
  Run(8);
  EXPECT_EQ(world->FindByName("BrokenShield"), nullptr) << "the pieces are gone ten seconds on";

  // From now on it takes arrows like any bot.
  Shoot(ninja, "Head");
  EXPECT_TRUE(RunUntilDead(ninja, 3));
}

TEST_F(GiantNinja, AnExplosiveArrowBurstsAnIntactShieldAtOnceAndFliesOn) {
  Bot& ninja = MakeBot("bot_ninja");
  StartGame();
  NinjaBotProps& shield = ShieldOf(ninja);
  const auto [arrow, held] = StrikeShield(shield, Arrow::Type::Explosive);
  EXPECT_FALSE(held);
  EXPECT_TRUE(shield.IsShieldDetached());
  EXPECT_EQ(shieldsDestroyed, 1);
  EXPECT_EQ(ninja.GetBotState(), S::PropDestroyed);
  EXPECT_TRUE(arrow->Object().ActiveSelf()) << "not held: it goes on to the ninja behind";
  // A second blow on the broken shield in the same frame breaks nothing more.
  const auto [again, heldAgain] = StrikeShield(shield, Arrow::Type::Explosive);
  EXPECT_FALSE(heldAgain);
  EXPECT_EQ(shieldsDestroyed, 1);
}

TEST_F(GiantNinja, ANinjaDropsItsShieldWhenItDiesOrBreaksOutOfItsFrost) {
  struct Case {
    const char* how;
    bool frost;
  };
  for (const Case& c : {Case{"killed", false}, Case{"frost break", true}}) {
    SCOPED_TRACE(c.how);
    // Both cases share one fixture, so the count starts again for each. The ninjas stand 120 apart
    // because the first one's corpse may still lie there during the second case.
    shieldsDestroyed = 0;
    Bot& ninja = MakeBot("bot_ninja", {c.frost ? 60.0f : -60.0f, 0, 0});
    StartGame();
    NinjaBotProps& shield = ShieldOf(ninja);
    if (c.frost) {
      Shoot(ninja, "Spine1", Arrow::Type::Frost);
      Run(0.5f);
      Shoot(ninja, "Spine1", Arrow::Type::Frost);
    } else {
      Shoot(ninja, "Head");
      ASSERT_TRUE(RunUntilDead(ninja, 3));
    }
    // Read before another frame runs, while the shield object still exists: RunUntilDead returns
    // without a further step once the bot is dead.
    EXPECT_TRUE(shield.IsShieldDetached());
    EXPECT_EQ(shieldsDestroyed, 1);
    if (!c.frost) {
      EXPECT_EQ(ninja.GetBotState(), S::Dead);
      EXPECT_NE(ninja.GetPuppet()->Mode(), PuppetMode::Disabled)
          << "the corpse stays a ragdoll: it does not stand back up";
    }
    Run(kFrame);
    EXPECT_NE(world->FindByName("BrokenShield"), nullptr);
    // Outlasts the ten seconds the pieces stay, so the next case cannot find the first one's
    // BrokenShield and pass by mistake.
    Run(11);
  }
}

// ---- a bot dying from a blast ----

TEST_F(GiantNinja, AnArrowOnABotDyingFromABlastLeavesItDying) {
  for (Arrow::Type type : {Arrow::Type::Default, Arrow::Type::Frost, Arrow::Type::Combo1}) {
    SCOPED_TRACE(EnumName(type));
    Bot& bot = MakeBot("bot_default_a", {0, 0, 0});
    StartGame();
    EventManager::TriggerEvent(Events::OnExplosiveExploded,
                               ExplosiveDetails{bot.GetTransform().Position() + Vec3(5, 0, 0), 30, {}});
    // No frame has run since the blast, so the bot must be dying by the time TriggerEvent returns.
    ASSERT_TRUE(bot.IsDying());
    EXPECT_FALSE(bot.IsTargetable());
    changes.clear();
    Shoot(bot, "Spine1", type);
    EXPECT_TRUE(changes.empty()) << "no hit state for a dying bot";
    EXPECT_TRUE(bot.IsDying());
    EXPECT_FALSE(bot.IsTargetable()) << "nor a target again";
    // Shoot records a death type of its own if the part is terminal; the blast must stay the
    // recorded cause even then.
    EXPECT_EQ(bot.GetDeathType(), DeathType::EXPLOSION);
    EXPECT_TRUE(RunUntilDead(bot, 3));
    // Clears the place for the next arrow type's bot, which is made at the same spot; the frame
    // lets the removal take effect.
    world->Destroy(bot.Object());
    Run(kFrame);
  }
}

// ---- data ----

TEST(ShieldData, AnObjectTaggedShieldWithoutItsComponentIsADataProblem) {
  // This test has no fixture to register the types for it, and the templates below name a
  // component by its type.
  RegisterAllTypes();
  // A writable array, because mkdtemp puts the final name in place of the X characters.
  char pattern[] = "/tmp/ql-shield-XXXXXX";
  const std::filesystem::path root = mkdtemp(pattern);
  std::filesystem::create_directories(root / "templates");
  auto write = [&](const char* name, const char* text) {
    std::ofstream(root / "templates" / name) << text;
  };
  write("bare.json", R"({"template": {"name": "Ninja", "children": [{"name": "Shield", "tag": "Shield"}]}})");
  // The rim has the tag but no component of its own, and its parent has one. It must not be
  // reported, so only bare.json counts as a problem.
  write("held.json", R"({"template": {"name": "Ninja", "children": [
      {"name": "Shield", "tag": "Shield", "components": [{"type": "NinjaBotProps"}],
       "children": [{"name": "Rim", "tag": "Shield"}]}]}})");
  World world;
  AssetLibrary library(world, root);
  // Adds the rule about tagged objects to the library, so it has to come before ValidateAll.
  RequireTaggedComponents(library);
  const std::vector<DataProblem> problems = library.ValidateAll();
  std::vector<std::string> shieldProblems;
  for (const DataProblem& p : problems)
    if (p.message.find("Shield") != std::string::npos) shieldProblems.push_back(p.ToString());
  ASSERT_EQ(shieldProblems.size(), 1u) << ::testing::PrintToString(shieldProblems);
  EXPECT_NE(shieldProblems[0].find("bare.json"), std::string::npos) << shieldProblems[0];
  EXPECT_NE(shieldProblems[0].find("Ninja.Shield"), std::string::npos) << shieldProblems[0];
  EXPECT_NE(shieldProblems[0].find("NinjaBotProps"), std::string::npos) << shieldProblems[0];
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace ql::test
