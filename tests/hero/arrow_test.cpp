// Arrow flight and hit resolution against real colliders: what sticks, what flies on, what
// slows time, and what goes back to the pool.
#include "game/hero/arrow.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/hinge_joint.h"
#include "game/enemies/hostage.h"
#include "game/enemies/hostage_chain.h"
#include "game/enemies/ninja_bot_props.h"
#include "game/hero/balancing_prop.h"
#include "game/hero/crate.h"
#include "game/hero/destructible.h"
#include "game/hero/explosive.h"
#include "game/hero/kill_text.h"
#include "game/hero/kill_text_head_shot.h"
#include "tests/hero/arrow_world.h"

namespace ql::test {
namespace {

// How many copies of an arrow's hit effect have been placed (they come from a pool).
int CopiesNamed(World& world, const std::string& name) {
  // Looks the pool up by the key "ArrowEffect_" plus the template's name, and gives 0 when there
  // is no pool manager or no such pool, so an effect that was never placed counts as none. Only
  // busy instances count; a copy handed back to its pool drops out of the number.
  const PoolManager* pools = world.FindFirst<PoolManager>();
  const PoolManager::Pool* pool = pools ? pools->FindPool("ArrowEffect_" + name) : nullptr;
  return pool ? static_cast<int>(pool->m_BusyInstances.size()) : 0;
}

using ArrowFlight = ArrowWorld;

// Height 12.5 is the middle of the spine capsule, which reaches from 10.7 to 14.3. The hips end at
// 11.2 and the head starts at 15, so a shaft 0.4 thick can meet only the spine.
TEST_F(ArrowFlight, ABodyHitSticksInThePartAndMovesWithIt) {
  BotParts bot = MakeBot({0, 0, 0});
  Arrow& arrow = Fire(Arrow::Type::Default, {0, 12.5f, -80}, {0, 12.5f, 0});
  Steps(20);

  EXPECT_TRUE(arrow.IsArrowHooked);
  EXPECT_EQ(arrow.HitPart(), bot.spine);
  EXPECT_EQ(arrow.HitBot(), bot.bot);
  EXPECT_EQ(arrow.GetTransform().Parent(), &bot.spine->GetTransform());
  EXPECT_TRUE(arrow.Body()->IsKinematic());
  // It went into the part and stopped there, its tip just through the torso.
  EXPECT_LT(arrow.GetTransform().Position().z, 0);
  // With the 6-unit shaft centred on the arrow, its tip is 3 ahead of its position: between -4 and
  // 0 the tip lies between -1 and 3, against a spine from -1.7 to 1.7.
  EXPECT_GT(arrow.GetTransform().Position().z, -4);
  EXPECT_EQ(bot.bot->GetCurrentArrowHitCount(), 1);
  EXPECT_EQ(Count(Events::OnArrowHitPuppet), 1);
  EXPECT_EQ(HapticCount(HapticKind::LightImpact), 1);
  EXPECT_EQ(CopiesNamed(*world, "HitParticle"), 1);
  // Comparing the whole list also proves that the hit was sounded once and nothing else played.
  EXPECT_EQ(sounds, std::vector<std::string>{"ArrowHit"});
  EXPECT_EQ(bot.bot->GetDeathType(), DeathType::NONE);
  EXPECT_FLOAT_EQ(TimeScale(), 1);  // a body hit that does not kill is not slowed

  // Taken before the part is moved. Because the move is a pure translation, an arrow that is
  // carried along keeps exactly this offset, while one left behind would be 5 units off.
  const Vec3 offset = arrow.GetTransform().Position() - bot.spine->GetTransform().Position();
  bot.spine->GetTransform().Translate({5, 0, 0});
  Steps(2);
  EXPECT_NEAR(
      glm::distance(arrow.GetTransform().Position() - bot.spine->GetTransform().Position(), offset),
      0, 1e-3f);
}

// The path (30, 0, 40) is 50 long, so the direction is (0.6, 0, 0.8) and the speed of 500 splits
// into 300 along x and 400 along z. No target stands in the way, so any change in height or speed
// would come from the flight itself.
TEST_F(ArrowFlight, FliesStraightAlongItsVelocityWithoutGravity) {
  Arrow& arrow = Fire(Arrow::Type::Default, {0, 10, 0}, {30, 10, 40});
  Steps(10);
  const Vec3 direction = glm::normalize(Vec3(30, 0, 40));
  EXPECT_NEAR(glm::dot(arrow.GetTransform().Forward(), direction), 1, 1e-4f);
  EXPECT_NEAR(arrow.GetTransform().Position().y, 10, 1e-3f);
  EXPECT_NEAR(glm::length(arrow.Body()->Velocity()), kSpeed, 1e-2f);
}

// Thin things at full speed, met at every point within a step: an arm, a shield, a wall.
struct ThinTarget {
  // Also picks the branch of the test: "Arm", "Shield", and anything else is treated as the wall.
  const char* name;
  float speed;
  float phase;  // where within a physics step the target is met
};
// GoogleTest wants unique names made of letters, digits and underscores, so the phase is written
// in whole hundredths: an arm at speed 500 and phase 0.37 becomes "ArmAt500Phase37".
std::string ThinTargetName(const testing::TestParamInfo<ThinTarget>& info) {
  return std::string(info.param.name) + "At" + std::to_string(static_cast<int>(info.param.speed)) +
         "Phase" + std::to_string(static_cast<int>(info.param.phase * 100));
}

struct ArrowThroughThin : ArrowWorld, testing::WithParamInterface<ThinTarget> {};

TEST_P(ArrowThroughThin, NeverPassesThroughBetweenTwoSteps) {
  const ThinTarget& p = GetParam();
  // One step covers speed * kStep, so moving the start back by a fraction of that shifts every
  // later step position by the same fraction. The target is then met at a different point within
  // the step for each phase.
  const float start = -60 - p.phase * p.speed * kStep;
  const std::string target = p.name;
  Vec3 aim{0, 13, 0};
  if (target == "Arm") {
    // The arm is built alone instead of with MakeBot, so no torso or head can catch an arrow that
    // slipped past it. The Bot sits on the parent object, and the hit on the part has to be
    // counted there.
    SceneObject& holder = world->CreateObject("Bot");
    Bot& bot = holder.AddComponent<Bot>();
    RigidBody& arm = Part(holder, "LeftArm", {0, 13, 0}, 0.35f, 3.3f, CapsuleAxis::X);
    Arrow& arrow = Fire(Arrow::Type::Default, {0, 13, start}, aim, p.speed);
    Steps(40);
    EXPECT_EQ(arrow.HitPart(), &arm);
    EXPECT_EQ(bot.GetCurrentArrowHitCount(), 1);
    // An arrow that missed would keep flying for the rest of the 40 steps, so a position still
    // near z = 0 shows that it was stopped.
    EXPECT_LT(arrow.GetTransform().Position().z, 0.6f);
  } else if (target == "Shield") {
    SceneObject& ninja = world->CreateObject("Ninja");
    NinjaBotProps& props = ninja.AddComponent<NinjaBotProps>();
    // The shield is only 0.1 deep and belongs to the ninja by being its child; the count of arrows
    // in it is read from the props on the parent.
    SceneObject& shield = Box("Shield", "Shield", {0, 13, 0}, {6, 8, 0.1f});
    shield.GetTransform().SetParent(&ninja.GetTransform());
    Arrow& arrow = Fire(Arrow::Type::Default, {0, 13, start}, aim, p.speed);
    Steps(40);
    EXPECT_EQ(props.ArrowInShield(), 1);
    EXPECT_TRUE(arrow.IsArrowHooked);
    EXPECT_LT(arrow.GetTransform().Position().z, 0.6f);
  } else {
    Box("Wall", "Wall", {0, 13, 0}, {20, 20, 0.1f});
    Arrow& arrow = Fire(Arrow::Type::Default, {0, 13, start}, aim, p.speed);
    Steps(40);
    EXPECT_TRUE(arrow.IsArrowHooked);
    EXPECT_TRUE(arrow.Body()->IsKinematic());
    // The arrow flies as a trigger and becomes solid once a wall holds it.
    EXPECT_FALSE(arrow.ArrowCollider()->IsTrigger());
    EXPECT_LT(arrow.GetTransform().Position().z, 0.6f);
    EXPECT_EQ(CopiesNamed(*world, "SurfaceHitParticle"), 1);
  }
}

// Three targets, two speeds and three phases give 18 cases.
std::vector<ThinTarget> ThinTargets() {
  std::vector<ThinTarget> out;
  for (const char* name : {"Arm", "Shield", "Wall"})
    for (float speed : {500.0f, 1500.0f})
      for (float phase : {0.0f, 0.37f, 0.81f}) out.push_back({name, speed, phase});
  return out;
}
INSTANTIATE_TEST_SUITE_P(FullSpeed, ArrowThroughThin, testing::ValuesIn(ThinTargets()),
                         ThinTargetName);

// The kill text's head-shot flag comes from the arrow's hit, told on the bot's death before
// the authored bindings switch the text on: a head shot raises it, a body kill lowers it.
TEST_F(ArrowFlight, ABotKilledByAHeadShotTellsTheKillTextSo) {
  SceneObject& text = world->CreateObject("KillText");
  // The text's object stays inactive through the whole test, so the flag has to reach the
  // component while the text is off. The object that passes it on is a separate, active one.
  text.SetActive(false);
  KillText& kill = text.AddComponent<KillText>();
  world->CreateObject("KillFeedback").AddComponent<KillTextHeadShot>().killText = &kill;
  BotParts aimed = MakeBot({0, 0, 0});
  Fire(Arrow::Type::Default, {0, 16.2f, -80}, {0, 16.2f, 0});
  Steps(20);
  ASSERT_EQ(aimed.bot->GetDeathType(), DeathType::HEAD_SHOT);
  // The arrow only records the death type; the test sends the death event itself, and the flag is
  // expected to follow from the type recorded by then.
  aimed.bot->SendDeathEvent();
  EXPECT_TRUE(kill.isHeadShot);
  // The second bot stands 100 units away and gets its death type directly, without an arrow. The
  // flag is still true from the first bot, so a false here means it was actively lowered.
  BotParts other = MakeBot({100, 0, 0});
  other.bot->SetDeathType(DeathType::LOW_HEALTH);
  other.bot->SendDeathEvent();
  EXPECT_FALSE(kill.isHeadShot);
}

TEST_F(ArrowFlight, AHeadHitSlowsTimeEvenWhenTheForwardRayMissesButTheHeadShotNeedsTheRay) {
  // Straight at the head: the ray from the arrow meets the head.
  BotParts aimed = MakeBot({0, 0, 0});
  Fire(Arrow::Type::Default, {0, 16.2f, -80}, {0, 16.2f, 0});
  Steps(20);
  EXPECT_EQ(aimed.bot->GetDeathType(), DeathType::HEAD_SHOT);
  EXPECT_EQ(HapticCount(HapticKind::HeavyImpact), 1);
  EXPECT_EQ(CopiesNamed(*world, "HitParticle"), 1);
  EXPECT_EQ(sounds, std::vector<std::string>{"ArrowHit"});
  EXPECT_FLOAT_EQ(TimeScale(), 0.4f);
  // Lets the slow motion run out. Otherwise the 0.4 expected after the second hit could be left
  // over from the first.
  GameSeconds(0.5f);
  ASSERT_FLOAT_EQ(TimeScale(), 1);

  // Grazing the head with the side of the shaft: the arrow's own line passes beside it.
  haptics.clear();
  sounds.clear();
  BotParts grazed = MakeBot({100, 0, 0});
  // The head is a sphere of radius 1.2 around x = 100, so a line at x = 101.3 passes 0.1 outside
  // it. The shaft reaches 0.2 to each side, down to 101.1, and so still touches the head.
  Arrow& arrow = Fire(Arrow::Type::Default, {101.3f, 16.2f, -80}, {101.3f, 16.2f, 0});
  Steps(20);
  EXPECT_EQ(arrow.HitPart(), grazed.head);
  EXPECT_FLOAT_EQ(TimeScale(), 0.4f);
  EXPECT_EQ(grazed.bot->GetDeathType(), DeathType::NONE);
  EXPECT_EQ(HapticCount(HapticKind::HeavyImpact), 0);
  // The effect copies are not cleared between the two hits as the haptics and sounds are, so an
  // unchanged 1 means the graze placed none.
  EXPECT_EQ(CopiesNamed(*world, "HitParticle"), 1);  // only the first hit's
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(grazed.bot->GetCurrentArrowHitInHeadCount(), 1);  // the bot still takes the hit
}

TEST_F(ArrowFlight, AFrostArrowNeverSlowsTimeAndGoesBackToItsPool) {
  struct Case {
    const char* what;
    float height;
    int maxHitCount;
  };
  // The two cases would each slow time with a default arrow: a head shot on a bot that can take
  // three hits, and a body hit on a bot whose first hit kills.
  for (const Case& c : {Case{"head shot", 16.2f, 3}, Case{"killing body hit", 12.5f, 1}}) {
    SCOPED_TRACE(c.what);
    BotParts bot = MakeBot({0, 0, 0});
    bot.bot->maxHitCount = c.maxHitCount;
    Arrow& arrow = Fire(Arrow::Type::Frost, {0, c.height, -80}, {0, c.height, 0});
    Steps(20);
    EXPECT_EQ(bot.bot->GetCurrentArrowHitCount(), 1);
    EXPECT_FLOAT_EQ(TimeScale(), 1);
    EXPECT_FALSE(slowMotion->IsSlowed());
    EXPECT_TRUE(InPool(arrow));
    // Removes the bot so that the next case builds its own in the same place without the old one
    // in the line of fire.
    world->Destroy(bot.bot->Object());
    Steps(1);
  }
}

TEST_F(ArrowFlight, AKillingBodyHitRecordsLowHealthOrAerialWhenTheBotIsAlreadyKnockedBack) {
  for (BotState state : {BotState::Walking, BotState::Hit}) {
    SCOPED_TRACE(EnumName(state));
    // Cleared for each pass, so the count of one heavy impact below belongs to this pass alone.
    haptics.clear();
    BotParts bot = MakeBot({0, 0, 0});
    bot.bot->maxHitCount = 1;
    Steps(1);  // the bot's first frame records Idle
    // Set after that first frame, since the Idle it records would replace a state chosen earlier.
    bot.bot->SetBotState(state);
    Fire(Arrow::Type::Default, {0, 12.5f, -80}, {0, 12.5f, 0});
    Steps(20);
    EXPECT_EQ(bot.bot->GetDeathType(),
              state == BotState::Hit ? DeathType::AERIAL : DeathType::LOW_HEALTH);
    EXPECT_EQ(HapticCount(HapticKind::HeavyImpact), 1);
    EXPECT_FLOAT_EQ(TimeScale(), 0.4f);
    // Brings time back to normal, so that the next pass has to cause its own slow motion.
    GameSeconds(0.5f);
    world->Destroy(bot.bot->Object());
    Steps(1);
  }
  // The effect copies add up over both passes, one for each kill. A killing hit places the
  // last-hit effect instead of the ordinary one, hence the zero below.
  EXPECT_EQ(CopiesNamed(*world, "LastHitParticle"), 2);
  EXPECT_EQ(CopiesNamed(*world, "HitParticle"), 0);
}

TEST_F(ArrowFlight, AnExplosiveArrowHittingABotBlastsAtOnceWhereItIs) {
  BotParts bot = MakeBot({0, 0, 0});
  Arrow& arrow = Fire(Arrow::Type::Explosive, {0, 12.5f, -80}, {0, 12.5f, 0});
  Steps(20);
  EXPECT_EQ(bot.bot->GetCurrentArrowHitCount(), 1);
  ASSERT_EQ(blasts.size(), 1u);
  // The template sets no range, so 30 is the arrow's own; an explosive prop brings the range set
  // on it, such as the 50 of the barrel in the next test.
  EXPECT_FLOAT_EQ(blasts[0].impactRange, 30);
  EXPECT_FALSE(blasts[0].fromProp);
  EXPECT_NEAR(blasts[0].position.z, 0, 3);  // at the arrow, in the body
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].name, "ExplosiveArrowHit");
  // On a body the effect appears exactly at the blast; on a surface it is raised by 3.
  EXPECT_NEAR(glm::distance(effects[0].position, blasts[0].position), 0, 1e-3f);
  EXPECT_EQ(sounds, (std::vector<std::string>{"ArrowHit", "Explosion"}));
  EXPECT_TRUE(InPool(arrow));
}

TEST_F(ArrowFlight, AnExplosiveArrowSetsOffAnExplosivePropFliesOnAndReturnsWhenSlowMotionEnds) {
  SceneObject& barrel = Box("Barrel", "Explosive", {0, 10, 0}, {4, 6, 4});
  barrel.AddComponent<Explosive>().impactRange = 50;
  Arrow& arrow = Fire(Arrow::Type::Explosive, {0, 10, -80}, {0, 10, 0});
  // Enough steps to reach the barrel, whose front is at z = -2, but few enough to look at the
  // arrow while slow motion still runs.
  Steps(14);

  ASSERT_EQ(blasts.size(), 1u);  // the prop's, not the arrow's
  EXPECT_FLOAT_EQ(blasts[0].impactRange, 50);
  EXPECT_TRUE(blasts[0].fromProp);
  EXPECT_FALSE(arrow.IsArrowHooked);
  EXPECT_EQ(HapticCount(HapticKind::HeavyImpact), 1);
  EXPECT_EQ(sounds, std::vector<std::string>{"Explosion"});
  EXPECT_TRUE(effects.empty());
  EXPECT_FLOAT_EQ(TimeScale(), 0.4f);
  Steps(3);
  // The barrel's back face was at z = 2, so the arrow is already beyond it. Steps makes each frame
  // one physics step even in slow motion, so these three steps carry it as far as at normal speed.
  EXPECT_GT(arrow.GetTransform().Position().z, 3);  // flew on through
  EXPECT_TRUE(arrow.Object().ActiveSelf());

  GameSeconds(0.35f);
  EXPECT_FLOAT_EQ(TimeScale(), 1);
  EXPECT_TRUE(InPool(arrow));
  // The arrow goes back to its pool without a blast of its own.
  EXPECT_EQ(blasts.size(), 1u);
}

TEST_F(ArrowFlight, AShieldThatLetsTheArrowGoLetsItFlyOnToTheBotBehind) {
  for (Arrow::Type type : {Arrow::Type::Default, Arrow::Type::Explosive}) {
    SCOPED_TRACE(EnumName(type));
    blasts.clear();
    BotParts bot = MakeBot({0, 0, 10});
    NinjaBotProps& props = bot.bot->Object().AddComponent<NinjaBotProps>();
    // The shield stands at z = 0, ten units in front of its bot, so an arrow has to get past it
    // before it can reach the body.
    SceneObject& shield = Box("Shield", "Shield", {0, 12.5f, 0}, {6, 8, 0.3f});
    shield.GetTransform().SetParent(&bot.bot->GetTransform());
    // An arrow already holds the first place in the shield: the next one glances off.
    if (type == Arrow::Type::Default) {
      // Fired at x = 2, still within the shield's half width of 3 but clear of the line x = 0 that
      // the second arrow takes. An explosive arrow needs no such preparation: it passes even an
      // empty shield.
      Fire(type, {2, 12.5f, -80}, {2, 12.5f, 0});
      Steps(20);
      ASSERT_EQ(props.ArrowInShield(), 1);
    }
    // Forgets the first arrow's sounds, so that the front entry below is from the arrow under
    // test.
    sounds.clear();
    Arrow& arrow = Fire(type, {0, 12.5f, -80}, {0, 12.5f, 0});
    Steps(20);
    // An arrow held by the shield is not a hit on the bot, so the count is one even when two were
    // fired.
    EXPECT_EQ(bot.bot->GetCurrentArrowHitCount(), 1);
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), "ArrowWallHit");  // the shield rings either way
    if (type == Arrow::Type::Explosive) {
      EXPECT_EQ(blasts.size(), 1u);
      EXPECT_TRUE(InPool(arrow));
    } else {
      EXPECT_EQ(arrow.HitPart(), bot.spine);
    }
    world->Destroy(bot.bot->Object());
    Steps(1);
  }
}

TEST_F(ArrowFlight, AWallWithoutABodyHitJustHoldsTheArrowAndAnExplosiveOneBlastsThere) {
  Box("Wall", "Wall", {0, 10, 0}, {40, 40, 2});
  Arrow& arrow = Fire(Arrow::Type::Default, {0, 10, -80}, {0, 10, 0});
  Steps(20);
  EXPECT_TRUE(arrow.IsArrowHooked);
  EXPECT_TRUE(arrow.Body()->IsKinematic());
  EXPECT_FALSE(arrow.ArrowCollider()->IsTrigger());
  EXPECT_EQ(HapticCount(HapticKind::LightImpact), 1);
  EXPECT_EQ(CopiesNamed(*world, "SurfaceHitParticle"), 1);
  EXPECT_EQ(sounds, std::vector<std::string>{"ArrowWallHit"});
  EXPECT_FLOAT_EQ(TimeScale(), 1);
  // Long enough to show that the one-second drop of an arrow in a body does not apply to an arrow
  // in a wall.
  GameSeconds(2);
  EXPECT_FALSE(arrow.reachedDeath);
  EXPECT_TRUE(arrow.Object().ActiveSelf());

  // The deck begins at x = 30 and the wall ends at x = 20, so the explosive arrow, coming down
  // from above, can strike only the deck's top.
  Box("Deck", "Surface", {50, 0, 0}, {40, 2, 40});
  Arrow& explosive = Fire(Arrow::Type::Explosive, {50, 30, -10}, {50, 0, 0});
  Steps(20);
  ASSERT_EQ(blasts.size(), 1u);
  EXPECT_FALSE(blasts[0].fromProp);
  // The blast's effect shows above a surface it struck, the blast itself at the arrow.
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_NEAR(effects[0].position.y - blasts[0].position.y, 3, 1e-3f);
  EXPECT_TRUE(InPool(explosive));
}

TEST_F(ArrowFlight, AnArrowStuckInABodyCarriedAgainstAWallPinsTheBotThereForGood) {
  BotParts bot = MakeBot({0, 0, 0});
  Arrow& arrow = Fire(Arrow::Type::Default, {0, 12.5f, -80}, {0, 12.5f, 0});
  Steps(20);
  ASSERT_EQ(arrow.HitBot(), bot.bot);

  // The body is flung back into a wall behind it.
  Box("Wall", "Wall", {0, 12, 8}, {40, 40, 2});
  // The part must stop being kinematic before it gets a velocity, or physics would not carry it to
  // the wall. Without gravity it flies level, and the wall's front face is at z = 7.
  bot.spine->SetKinematic(false);
  bot.spine->SetUseGravity(false);
  bot.spine->SetVelocity({0, 0, 60});
  Steps(30);
  EXPECT_EQ(bot.bot->GetDeathType(), DeathType::WALL);
  EXPECT_EQ(bot.bot->GetBotState(), BotState::Dead);
  // The hit on the wall freezes the flung part again; this is what holds the bot up.
  EXPECT_TRUE(bot.spine->IsKinematic());
  EXPECT_FALSE(arrow.ArrowCollider()->IsTrigger());
  EXPECT_FALSE(arrow.ShouldCheckForDeath());
  EXPECT_EQ(HapticCount(HapticKind::MediumImpact), 1);
  // Well past the second after which an arrow that has lost contact would drop.
  GameSeconds(3);
  EXPECT_FALSE(arrow.reachedDeath);
  EXPECT_EQ(arrow.GetTransform().Parent(), &bot.spine->GetTransform());
}

TEST_F(ArrowFlight, AnArrowInABodyStaysWhileItTouchesAndDropsASecondAfterItStops) {
  BotParts bot = MakeBot({0, 0, 0});
  Arrow& arrow = Fire(Arrow::Type::Default, {0, 12.5f, -80}, {0, 12.5f, 0});
  Steps(20);
  GameSeconds(3);
  EXPECT_FALSE(arrow.reachedDeath);
  EXPECT_EQ(arrow.GetTransform().Parent(), &bot.spine->GetTransform());

  // The parts stop touching the arrow (their colliders go away with the ragdoll).
  for (RigidBody* part : {bot.head, bot.spine, bot.hips, bot.arm})
    part->Object().Get<Collider>()->SetEnabled(false);
  // The wait is bracketed: after 0.8 seconds the arrow must still hold, and after 0.8 + 0.6 = 1.4
  // seconds it must have dropped.
  GameSeconds(0.8f);
  EXPECT_FALSE(arrow.reachedDeath);
  GameSeconds(0.6f);
  EXPECT_TRUE(arrow.reachedDeath);
  // To fall, the arrow has to be unparented, made dynamic and given gravity, which its template
  // switches off for flight.
  EXPECT_EQ(arrow.GetTransform().Parent(), nullptr);
  EXPECT_FALSE(arrow.Body()->IsKinematic());
  EXPECT_TRUE(arrow.Body()->UseGravity());
  EXPECT_FLOAT_EQ(arrow.Body()->Mass(), 100);
  const float y = arrow.GetTransform().Position().y;
  GameSeconds(0.5f);
  EXPECT_LT(arrow.GetTransform().Position().y, y - 5);  // it falls
}

TEST_F(ArrowFlight, AReusedArrowHasItsTrailAndFlightEffectAgain) {
  // With a single arrow in the pool, the second shot has to reuse the first one.
  Pool(Arrow::Type::Default, 1);
  Box("Wall", "Wall", {0, 10, 0}, {40, 40, 2});
  Arrow& first = Fire(Arrow::Type::Default, {0, 10, -80}, {0, 10, 0});
  Steps(20);
  ASSERT_TRUE(first.IsArrowHooked);
  auto* trail = first.Object().Get<TrailRenderer>();
  // The flight effect is found by position, so it must stay the first child of the arrow template.
  SceneObject& flight = first.GetTransform().Child(0)->Object();
  EXPECT_FALSE(trail->Enabled());
  EXPECT_FALSE(flight.ActiveSelf());

  first.HandleDestroy();
  ASSERT_TRUE(InPool(first));
  // At x = 30 the arrow misses the wall, which ends at x = 20, so it is still flying when the
  // trail is checked again after three steps.
  Arrow& again = Fire(Arrow::Type::Default, {30, 10, -80}, {30, 10, 0});
  ASSERT_EQ(&again, &first);
  EXPECT_TRUE(trail->Enabled());
  EXPECT_TRUE(trail->Emitting());
  EXPECT_EQ(trail->PointCount(), 0);  // no line back to the wall
  EXPECT_TRUE(flight.ActiveSelf());
  EXPECT_TRUE(again.ArrowCollider()->IsTrigger());
  EXPECT_FALSE(again.Body()->IsKinematic());
  EXPECT_FALSE(again.IsArrowHooked);
  Steps(3);
  EXPECT_GT(trail->PointCount(), 0);
}

// Props that an arrow breaks and flies through.
struct BreakableCase {
  const char* tag;
  const char* event;  // raised by the prop when it breaks, or ""
};
// The tag serves as the test's name too, so each must be unique and free of spaces and
// punctuation.
std::string BreakableName(const testing::TestParamInfo<BreakableCase>& info) {
  return info.param.tag;
}

struct ArrowThroughProp : ArrowWorld, testing::WithParamInterface<BreakableCase> {};

TEST_P(ArrowThroughProp, BreaksItAndFliesOn) {
  const std::string tag = GetParam().tag;
  SceneObject& prop = Box("Prop", tag, {0, 10, 0}, {4, 4, 4});
  // Tells whether the prop still exists after the hit. The plain reference must not be used once
  // the prop is destroyed, so the checks below go through it only for the chain, after this handle
  // has been tested.
  const Ref<SceneObject> propRef(prop);
  Hostage* hostage = nullptr;
  if (tag == "Crate") prop.AddComponent<Crate>();
  if (tag == "Destructible") prop.AddComponent<Destructible>();
  if (tag == "BalancingProp") prop.AddComponent<BalancingProp>();
  if (tag == "HostageChain") {
    hostage = &world->CreateObject("Hostage").AddComponent<Hostage>();
    prop.AddComponent<HostageChain>().hostage = hostage;
    // One hinged link as a child of the chain, so that breaking the chain has something to let go.
    SceneObject& link = world->CreateObject("Link", &prop);
    link.AddComponent<RigidBody>().SetKinematic(true);
    link.AddComponent<HingeJoint>();
  }
  // The aim point only gives the direction; the prop's back face is at z = 2, so a position beyond
  // 20 means the arrow was not stopped.
  Arrow& arrow = Fire(Arrow::Type::Default, {0, 10, -80}, {0, 10, 40});
  Steps(20);
  EXPECT_FALSE(arrow.IsArrowHooked);
  EXPECT_GT(arrow.GetTransform().Position().z, 20);
  if (tag == "HostageChain") {
    ASSERT_TRUE(propRef);
    EXPECT_TRUE(hostage->IsFreed());
    EXPECT_TRUE(prop.Get<HostageChain>()->IsChainDestroyed());
    EXPECT_EQ(prop.GetTransform().ChildCount(), 0);  // its links came loose
  } else {
    EXPECT_FALSE(propRef);
  }
  // An empty name starts with the terminating zero, which makes the expected count 0 for props
  // that raise no event.
  EXPECT_EQ(Count(GetParam().event), *GetParam().event ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Props, ArrowThroughProp,
    testing::Values(BreakableCase{"Crate", Events::OnCrateDestroyed},
                    BreakableCase{"Destructible", Events::OnDestructibleDestroyed},
                    BreakableCase{"BalancingProp", ""}, BreakableCase{"HostageChain", ""}),
    BreakableName);

TEST_F(ArrowFlight, AHostageBodyTakesTheArrowAndLosesTheLevel) {
  SceneObject& captive = world->CreateObject("Hostage");
  captive.AddComponent<Hostage>();
  // The struck body is a child, while the Hostage component is on its parent, so the hit has to be
  // traced upwards.
  SceneObject& body = Box("Body", "HostagePuppet", {0, 10, 0}, {3, 8, 2});
  body.GetTransform().SetParent(&captive.GetTransform());
  Arrow& arrow = Fire(Arrow::Type::Default, {0, 10, -80}, {0, 10, 0});
  Steps(20);
  EXPECT_TRUE(arrow.IsArrowHooked);
  EXPECT_EQ(arrow.GetTransform().Parent(), &body.GetTransform());
  // The order counts, the death before the lost game, and the exact list also shows that no puppet
  // hit was raised.
  EXPECT_EQ(events, (std::vector<std::string>{Events::OnHostageKilled, Events::OnGameOver}));
}

TEST_F(ArrowFlight, AVehicleHoldsTheArrowAndCarriesIt) {
  SceneObject& bike = Box("Bike", "BotVehicle", {0, 5, 0}, {4, 6, 8});
  Arrow& arrow = Fire(Arrow::Type::Default, {0, 5, -80}, {0, 5, 0});
  Steps(20);
  EXPECT_TRUE(arrow.IsArrowHooked);
  EXPECT_TRUE(arrow.Body()->IsKinematic());
  // Being parented to the vehicle is what makes the arrow ride along with it.
  EXPECT_EQ(arrow.GetTransform().Parent(), &bike.GetTransform());
  EXPECT_FALSE(arrow.Object().Get<TrailRenderer>()->Enabled());
}

TEST_F(ArrowFlight, TheBodyHitCallbackNamesThePartAndTheEventCarriesItsBody) {
  BotParts bot = MakeBot({0, 0, 0});
  // The pool is made before firing so that the callback can be attached to the very instance that
  // Fire will take. Fire calls Init on it afterwards, so the subscription has to survive that.
  Pool(Arrow::Type::Default, 1);
  SceneObject* instance =
      pools->FindPool(ArrowPoolKey(Arrow::Type::Default))->m_FreeInstances.back().Get();
  std::vector<SceneObject*> touched;
  instance->Get<Arrow>()->OnArrowHitEventAction.Add(
      [&](SceneObject& part) { touched.push_back(&part); });
  Component* payload = nullptr;
  EventManager::StartListening(Events::OnArrowHitPuppet, [&](const EventPayload& data) {
    // The pointer form of any_cast gives null unless the payload is stored as exactly a
    // Component*. With any other type, even a RigidBody*, payload would stay null and the last
    // check would fail.
    if (Component* const* c = std::any_cast<Component*>(&data)) payload = *c;
  });
  // Height 9.5 is the middle of the hips, which reach from 7.8 to 11.2; the spine starts at 10.7,
  // so the hips alone are touched.
  Fire(Arrow::Type::Default, {0, 9.5f, -80}, {0, 9.5f, 0});
  Steps(20);
  EXPECT_EQ(touched, (std::vector<SceneObject*>{&bot.hips->Object()}));
  EXPECT_EQ(payload, bot.hips);
}

}  // namespace
}  // namespace ql::test
