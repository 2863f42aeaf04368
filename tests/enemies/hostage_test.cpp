// Hostages on the shipped templates: held ones freed by their holder's death or break,
// chained ones freed by the chain and their attackers' deaths in either order, deadly
// touches and arrows, the holder's own states, and the arrow's two hostage branches; far
// unseen hostages resting before the first tap, and everything that wakes them.
#include "game/enemies/hostage.h"

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/puppet/puppet.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "engine/tween/tween_system.h"
#include "game/enemies/hostage_chain.h"
#include "game/enemies/hostage_spawner.h"
#include "game/enemies/states/holding_hostage_dead.h"
#include "game/enemies/states/holding_hostage_hit.h"
#include "game/enemies/states/holding_hostage_idle.h"
#include "game/enemies/states/holding_hostage_kill.h"
#include "game/enemies/states/holding_hostage_walk.h"
#include "game/flow/move_on_path.h"
#include "tests/enemies/bot_world.h"

namespace ql::test {
namespace {

using HS = Hostage::State;

// Fixture on top of BotWorld that logs six events in the order they arrive, each with its game
// time, so that tests can check both sequence and delay. The helpers come in two kinds: BreakChain
// and Kill act inside the call and can be checked on the next line, while FireArrow goes through
// the physics and needs the world to run first.
struct HostageWorld : BotWorld {
  struct Timed {
    std::string name;
    double time = 0;
  };
  std::vector<Timed> timed;  // hostage and game-over events with their game time
  std::vector<bool> gameOvers;

  void SetUp() override {
    BotWorld::SetUp();
    world->AddService(std::make_unique<TweenSystem>(*world));  // the help sign bobs
    // The listeners are in place before a test body makes its first bot or hostage, so the log
    // holds OnHostageInstantiated as well.
    for (const char* name :
         {Events::OnHostageAboutToBeFreed, Events::OnHostageFreed, Events::OnHostageKilled,
          Events::OnHostageInstantiated, Events::OnGameOver, Events::OnBotDead}) {
      EventManager::StartListening(name, [this, name](const EventPayload& data) {
        timed.push_back({name, world->Time().Time()});
        // The pointer form of any_cast gives null instead of throwing when the payload holds no
        // bool, so such events still reach the timed log.
        if (const bool* b = std::any_cast<bool>(&data); b && name == Events::OnGameOver)
          gameOvers.push_back(*b);
      });
    }
  }

  // A chained hostage from the shipped template, facing the hero (-z), through its first frame.
  Hostage& MakeChained(Vec3 at = {0, 0, 0}) {
    SceneObject* original = library->Template("templates/hostages/hostage.json");
    EXPECT_NE(original, nullptr);
    SceneObject& copy = world->Instantiate(*original, at, EulerToQuat({0, 180, 0}));
    Run(kFrame);
    return *copy.Get<Hostage>();
  }
  HostageChain& ChainOf(Hostage& h) {
    HostageChain* chain = h.Object().GetInChildren<HostageChain>();
    EXPECT_NE(chain, nullptr);
    return *chain;
  }
  // A flying arrow, prepared as the bow prepares it.
  Arrow& FireArrow(Vec3 from, Vec3 toward, float speed = 500) {
    SceneObject& o = world->CreateObject("Arrow");
    o.SetLayer(kIgnoreRaycastLayer);
    auto& shaft = o.AddComponent<BoxCollider>();
    shaft.SetSize({0.4f, 0.4f, 6});
    shaft.SetTrigger(true);
    o.AddComponent<RigidBody>().SetUseGravity(false);
    Arrow& arrow = o.AddComponent<Arrow>();
    arrow.Init();
    o.GetTransform().SetPosition(from);
    o.GetTransform().LookAt(toward);
    // VelocityChange leaves mass out of it, so speed is in units per second. At the default 500,
    // the 60 units to a hostage take 60 / 500 = 0.12 s, well within the 0.3 s that the tests run.
    arrow.Body()->AddForce(glm::normalize(toward - from) * speed, ForceMode::VelocityChange);
    return arrow;
  }
  // Hands DestroyChain a motionless arrow made only to fill the argument. No flight or collision
  // is involved, so the hostage has its new state when the call returns.
  void BreakChain(Hostage& h) {
    SceneObject& o = world->CreateObject("Arrow");
    o.AddComponent<RigidBody>().SetUseGravity(false);
    ChainOf(h).DestroyChain(o.AddComponent<Arrow>());
  }
  // Jumps straight to Dead without hits or a dying phase. A hostage that listens to the bot has
  // reacted by the time this returns.
  void Kill(Bot& bot) { bot.ChangeState(BotState::Dead); }
  // Filters the log but keeps its order and its repeats. Comparing the result with a list
  // therefore checks the sequence, and its size shows an event sent twice.
  std::vector<std::string> Names(std::initializer_list<const char*> only) const {
    std::vector<std::string> out;
    for (const Timed& t : timed)
      for (const char* n : only)
        if (t.name == n) out.push_back(t.name);
    return out;
  }
  // Gives null when the event has not come. The pointer reaches into the timed vector, which may
  // move its elements when it grows, so take it after the last Run and not before.
  const Timed* First(std::string_view name) const {
    for (const Timed& t : timed)
      if (t.name == name) return &t;
    return nullptr;
  }
  static bool Shown(const Ref<SceneObject>& o) { return o && o->ActiveSelf(); }
};

// ---- held hostages ----

TEST_F(HostageWorld, AHolderSpawnsItsHostageInFrontAndServesItsStatesWithItsOwnObjects) {
  Bot& holder = MakeBot("bot_holding_hostage", {10, 0, 50});
  Hostage* held = holder.HeldHostage();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->GetHostageType(), Hostage::Type::HeldByBot);
  EXPECT_EQ(held->GetState(), HS::Held);
  EXPECT_EQ(held->lastAimationTrigger, "Tied");
  const HostageSpawner* spawner = holder.Get<HostageSpawner>();
  EXPECT_EQ(held->GetTransform().Position(),
            holder.GetTransform().Position() + spawner->hostagePosition);
  EXPECT_LT(held->GetTransform().Position().z, holder.GetTransform().Position().z)
      << "between the holder and the hero";
  // A held hostage has no chain, so ChainOf and BreakChain cannot be used on one; its holder's end
  // releases it.
  EXPECT_EQ(held->Object().GetInChildren<HostageChain>(), nullptr);
  EXPECT_EQ(Names({Events::OnHostageInstantiated}).size(), 1u);
  EXPECT_TRUE(dynamic_cast<HoldingHostageIdle*>(holder.CurrentBotState()));
  holder.ChangeState(BotState::Walking);
  EXPECT_TRUE(dynamic_cast<HoldingHostageWalk*>(holder.CurrentBotState()));
  holder.ChangeState(BotState::KillWithFinalShot);
  EXPECT_TRUE(dynamic_cast<HoldingHostageKill*>(holder.CurrentBotState()));
  holder.ChangeState(BotState::Dead);
  EXPECT_TRUE(dynamic_cast<HoldingHostageDead*>(holder.CurrentBotState()));
}

TEST_F(HostageWorld, AHoldersDeathFreesItsHostageWithTheThreeEventsOnTime) {
  Bot& holder = MakeBot("bot_holding_hostage", {0, 0, 50});
  Hostage& held = *holder.HeldHostage();
  double deadAt = -1;
  // Dead is entered somewhere inside RunUntilDead, so the callback notes the exact time, from
  // which the three delays are measured.
  holder.onBotStateChange.Add([&](BotState, BotState to) {
    if (to == BotState::Dead) deadAt = world->Time().Time();
  });
  StartGame();
  Shoot(holder, "Head");
  EXPECT_EQ(held.GetState(), HS::Held) << "dying is not dead";
  ASSERT_TRUE(RunUntilDead(holder, 10));
  EXPECT_EQ(held.GetState(), HS::FreedCompletely);
  EXPECT_EQ(held.lastAimationTrigger, "Free");
  EXPECT_FALSE(Shown(held.helpObject));
  Run(2);
  const Timed* about = First(Events::OnHostageAboutToBeFreed);
  const Timed* botDead = First(Events::OnBotDead);
  const Timed* freed = First(Events::OnHostageFreed);
  ASSERT_TRUE(about && botDead && freed);
  // The first event goes out in the same step as the change to Dead, so the times are equal. The
  // other two wait 0.2 s and 1.5 s, and a wait ends on a frame, hence the tolerance of one frame.
  EXPECT_DOUBLE_EQ(about->time, deadAt);
  EXPECT_NEAR(botDead->time - deadAt, 0.2, kFrame);
  EXPECT_NEAR(freed->time - deadAt, 1.5, kFrame);
  EXPECT_EQ(Names({Events::OnHostageFreed, Events::OnHostageKilled, Events::OnGameOver}),
            std::vector<std::string>{Events::OnHostageFreed});
}

TEST_F(HostageWorld, FreezingAndBreakingAHolderFreesItsHostageAtOnce) {
  Bot& holder = MakeBot("bot_holding_hostage", {0, 0, 50});
  Hostage& held = *holder.HeldHostage();
  StartGame();
  // The first frost arrow leaves the hostage held; it is the second, on the frozen holder, that
  // breaks it and frees her.
  Shoot(holder, "Spine1", Arrow::Type::Frost);
  EXPECT_EQ(held.GetState(), HS::Held);
  Shoot(holder, "Spine1", Arrow::Type::Frost);
  EXPECT_EQ(held.GetState(), HS::FreedCompletely) << "in the same call as the break";
  ASSERT_NE(First(Events::OnHostageAboutToBeFreed), nullptr);
  // Half a second outlasts the 0.25 s that a hostage's collapse waits before OnHostageKilled, so a
  // kill caused by the break would be in the log.
  Run(0.5f);
  EXPECT_EQ(Names({Events::OnHostageKilled}).size(), 0u);
}

// Three body hits kill a holder. The first puts it into Hit, the second finds it there and records
// no death type, and the third is fatal and records AERIAL, with the holder still in Hit.
TEST_F(HostageWorld, AHoldersSecondAndThirdBodyHitsFindItHitSoTheLastRecordsAerial) {
  Bot& holder = MakeBot("bot_holding_hostage", {0, 0, 50});
  StartGame();
  const Vec3 standing = holder.GetTransform().Position();
  Shoot(holder, "Spine1");
  EXPECT_EQ(holder.GetBotState(), BotState::Hit);
  Run(3);  // no timeout: still recorded as Hit, and still in place
  EXPECT_EQ(holder.GetBotState(), BotState::Hit);
  EXPECT_TRUE(holder.IsTargetable());
  EXPECT_EQ(holder.GetTransform().Position(), standing);
  Shoot(holder, "Hips");
  EXPECT_EQ(holder.GetBotState(), BotState::Hit);
  EXPECT_EQ(holder.GetDeathType(), DeathType::NONE);
  Run(0.5f);
  Shoot(holder, "Spine1");
  EXPECT_EQ(holder.GetDeathType(), DeathType::AERIAL);
  EXPECT_EQ(finalShots, std::vector<bool>{false});
  ASSERT_TRUE(RunUntilDead(holder, 10));
  EXPECT_EQ(holder.HeldHostage()->GetState(), HS::FreedCompletely);
}

TEST_F(HostageWorld, AHoldersHeadKillIsAlwaysThrownUpAndBack) {
  Bot& holder = MakeBot("bot_holding_hostage", {0, 0, 50});
  holder.ChangeState(BotState::KillWithFinalShot);
  auto* kill = dynamic_cast<HoldingHostageKill*>(holder.CurrentBotState());
  ASSERT_NE(kill, nullptr);
  const Vec3 b(0, 0, 0.5f);
  // Repeated twenty times so that a throw picked at random would show up. With b = (0, 0, 0.5) the
  // head gives (0, 0.7, 0.5) * 400 = (0, 280, 200).
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(kill->FinalThrow(Part(holder, "Head"), b, Arrow::Type::Default),
              (b + Vec3(0, 0.7f, 0)) * 400.0f);
  // Spine and arm share the direction and differ in force: (0, 0.5, 0.5) * 300 = (0, 150, 150) for
  // the spine and (0, 100, 100) for the arm.
  EXPECT_EQ(kill->FinalThrow(Part(holder, "Spine1"), b, Arrow::Type::Default),
            (b + Vec3(0, 0.5f, 0)) * 300.0f);
  EXPECT_EQ(kill->FinalThrow(Part(holder, "LeftArm"), b, Arrow::Type::Default),
            (b + Vec3(0, 0.5f, 0)) * 200.0f);
}

TEST_F(HostageWorld, AHeldHostageKeepsToItsHolderUntilReleased) {
  Bot& holder = MakeBot("bot_holding_hostage", {0, 0, 50});
  Hostage& held = *holder.HeldHostage();
  const Vec3 offset = held.GetTransform().Position() - holder.GetTransform().Position();
  holder.GetTransform().SetPosition({0, 0, 58});  // backed away by a volley
  Run(kFrame);
  EXPECT_EQ(held.GetTransform().Position(), holder.GetTransform().Position() + offset);
  // From here the holder's moves must not matter: the hostage's place is noted after the release,
  // the holder goes 12 units further back, from z 58 to 70, and one frame gives a leftover link
  // the chance to drag her along.
  Kill(holder);
  const Vec3 releasedAt = held.GetTransform().Position();
  holder.GetTransform().SetPosition({0, 0, 70});
  Run(kFrame);
  EXPECT_EQ(held.GetTransform().Position(), releasedAt);
}

// ---- chained hostages and their attackers ----

struct Order {
  const char* name;
  bool chainFirst;
};

struct ChainedWithTwoAttackers : HostageWorld, ::testing::WithParamInterface<Order> {};

// Full freedom takes two things, the broken chain and the death of both attackers. Chain first
// gives Tied, FreedWithAttackingBots, then FreedCompletely at the second death; attackers first
// stays Tied until the chain breaks and skips the middle state.
TEST_P(ChainedWithTwoAttackers, IsFreedCompletelyOnlyOnceReleasedAndBothAreDead) {
  Hostage& h = MakeChained({0, 0, 60});
  Bot& first = MakeBot("bot_default_a", {-30, 0, 40});
  Bot& second = MakeBot("bot_default_b", {30, 0, 40});
  // A hostage with no attackers is freed completely by the chain alone, so without these
  // registrations the middle state would not be seen.
  h.RegisterAttackingBot(&first);
  h.RegisterAttackingBot(&second);
  EXPECT_EQ(h.GetState(), HS::Tied);
  EXPECT_FALSE(Shown(h.onBoardingHand));
  ASSERT_TRUE(Shown(h.helpObject));
  EXPECT_GT(h.helpObject->GetTransform().Position().y, 20) << "over the hostage's head";
  h.OnTargeted();
  Run(2.1f);
  EXPECT_FALSE(h.IsTargetable()) << "targeted once, untargetable 2 s later";
  if (GetParam().chainFirst) {
    BreakChain(h);
    EXPECT_EQ(h.GetState(), HS::FreedWithAttackingBots);
    EXPECT_EQ(h.lastAimationTrigger, "Scared");
    Kill(first);
    EXPECT_EQ(h.GetState(), HS::FreedWithAttackingBots);
    EXPECT_EQ(First(Events::OnHostageAboutToBeFreed), nullptr);
    Kill(second);
    EXPECT_EQ(h.GetState(), HS::FreedCompletely);
  } else {
    Kill(first);
    Kill(second);
    EXPECT_EQ(h.GetState(), HS::Tied);
    // She had become untargetable above. The last attacker's death makes her a target again, so
    // the chain can still be aimed at.
    EXPECT_TRUE(h.IsTargetable());
    EXPECT_TRUE(Shown(h.onBoardingHand));
    Run(0.5f);
    EXPECT_TRUE(Shown(h.onBoardingHand)) << "until the chain is shot";
    BreakChain(h);
    EXPECT_EQ(h.GetState(), HS::FreedCompletely);
    EXPECT_FALSE(Shown(h.onBoardingHand));
  }
  EXPECT_EQ(h.lastAimationTrigger, "Free");
  EXPECT_FALSE(Shown(h.helpObject));
  EXPECT_EQ(Names({Events::OnHostageAboutToBeFreed}).size(), 1u);
  Run(1.6f);
  EXPECT_EQ(Names({Events::OnHostageFreed}).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Orders, ChainedWithTwoAttackers,
                         ::testing::Values(Order{"ChainShotFirst", true},
                                           Order{"AttackersKilledFirst", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostageWorld, WhenTheLastAttackerDiesTheHelpSignStopsBobbing) {
  Hostage& h = MakeChained({0, 0, 60});
  Bot& attacker = MakeBot("bot_default_a", {-30, 0, 40});
  h.RegisterAttackingBot(&attacker);
  SceneObject& help = *h.helpObject;
  ASSERT_NE(help.Get<MoveOnPath>(), nullptr);
  Run(0.3f);
  const Vec3 before = help.GetTransform().LocalPosition();
  Run(0.2f);
  EXPECT_NE(help.GetTransform().LocalPosition(), before) << "bobs while attackers live";
  Kill(attacker);
  // Read in the same frame as the kill. The later equality is exact, so it holds only if the
  // bobbing stops at once and does not run out its current swing.
  const Vec3 paused = help.GetTransform().LocalPosition();
  Run(0.5f);
  EXPECT_EQ(help.GetTransform().LocalPosition(), paused);
}

TEST_F(HostageWorld, AFrostBrokenAttackerCountsAsDeadAndABalancingPropsIdleDoesNot) {
  Hostage& h = MakeChained({0, 0, 60});
  Bot& frozen = MakeBot("bot_default_a", {-30, 0, 40});
  Bot& idled = MakeBot("bot_default_b", {30, 0, 40});
  h.RegisterAttackingBot(&frozen);
  h.RegisterAttackingBot(&idled);
  // The chain goes first, so that the state now depends only on the attackers: one of the two
  // counts as killed, the other is merely idle, and 1 of 2 is not enough.
  BreakChain(h);
  StartGame();
  Shoot(frozen, "Spine1", Arrow::Type::Frost);
  Shoot(frozen, "Spine1", Arrow::Type::Frost);
  EXPECT_EQ(h.numAttackingBotsKilled, 1);
  idled.ChangeState(BotState::ForcedIdle);
  Run(2.5f);
  EXPECT_EQ(h.GetState(), HS::FreedWithAttackingBots);
}

TEST_F(HostageWorld, AChainedHostageWithoutAttackersIsFreedCompletelyByItsChain) {
  Hostage& h = MakeChained();
  BreakChain(h);
  EXPECT_EQ(h.GetState(), HS::FreedCompletely);
  EXPECT_FALSE(Shown(h.onBoardingHand)) << "never shown without attackers";
}

TEST_F(HostageWorld, AHostageGoneBeforeItsAttackersIsNotCalledBack) {
  Bot& attacker = MakeBot("bot_default_a", {-30, 0, 40});
  {
    Hostage& h = MakeChained({0, 0, 60});
    h.RegisterAttackingBot(&attacker);
    h.RegisterAttackingBot(&attacker);  // listed twice: both registrations go
    world->Destroy(h.Object());
    Run(kFrame);
  }
  Kill(attacker);  // the sanitiser catches a call into the destroyed hostage
  EXPECT_EQ(attacker.GetBotState(), BotState::Dead);
}

// ---- the chain itself ----

TEST_F(HostageWorld, ABrokenChainLosesItsShacklesAndItsLinksSwingLooseOnTheirHinges) {
  Hostage& h = MakeChained({0, 0, 60});
  HostageChain& chain = ChainOf(h);
  std::vector<RigidBody*> links;
  int shackles = 0;
  for (Transform* child : chain.GetTransform().Children())
    if (child->Object().Get<HingeJoint>()) ++shackles;
  // Shackles and links are told apart by depth: shackles are direct children of the chain with a
  // hinge, links are bodies further down.
  for (RigidBody* body : chain.Object().GetAllInChildren<RigidBody>())
    if (body->GetTransform().Parent() != &chain.GetTransform()) links.push_back(body);
  ASSERT_GT(shackles, 0);
  ASSERT_GE(links.size(), 2u);
  for (RigidBody* link : links) {
    EXPECT_TRUE(link->IsKinematic()) << "still while tied";
    EXPECT_NE(link->Object().Get<HingeJoint>(), nullptr);
  }
  std::vector<Vec3> before;
  for (RigidBody* link : links) before.push_back(link->GetTransform().Position());
  BreakChain(h);
  EXPECT_FALSE(chain.Object().Get<BoxCollider>()->IsLive()) << "nothing left to aim at";
  Run(kFrame);
  for (Transform* child : chain.GetTransform().Children())
    EXPECT_EQ(child->Object().Get<HingeJoint>(), nullptr) << child->Object().Name();
  Run(0.5f);
  // The two limits rule out opposite failures: under 0.3 units the link is still held stiff, over
  // 15 its hinge has let go along with the shackles.
  for (std::size_t i = 0; i < links.size(); ++i) {
    EXPECT_FALSE(links[i]->IsKinematic());
    EXPECT_GT(glm::distance(links[i]->GetTransform().Position(), before[i]), 0.3f)
        << links[i]->Object().Name() << " swings";
    EXPECT_LT(glm::distance(links[i]->GetTransform().Position(), before[i]), 15.0f)
        << links[i]->Object().Name() << " stays on its post";
  }
  BreakChain(h);  // a second arrow passes through what is left
  EXPECT_EQ(Names({Events::OnHostageAboutToBeFreed}).size(), 1u);
}

// ---- deadly touches ----

struct Touch {
  const char* name;
  BotState recorded;
  bool kills;
};

struct ABotKnockedIntoTheHostage : HostageWorld, ::testing::WithParamInterface<Touch> {};

TEST_P(ABotKnockedIntoTheHostage, KillsItUnlessItIsRecordedDead) {
  Hostage& h = MakeChained({0, 0, 60});
  Bot& bot = MakeBot("bot_default_a", {0, 0, 30});
  BreakChain(h);  // freed hostages can still be killed
  bot.GetPuppet()->SetMode(PuppetMode::Active);
  bot.SetBotState(GetParam().recorded);
  bot.GetTransform().SetPosition({0, 0, 60});
  // Shorter than the 0.25 s before the collapse, so the hostage is already Killed while no event
  // has gone out. The next 0.3 s bring the total to 0.4 s, past that delay.
  Run(0.1f);
  if (!GetParam().kills) {
    Run(0.5f);
    EXPECT_FALSE(h.IsHostageDead);
    EXPECT_EQ(h.GetState(), HS::FreedCompletely);
    EXPECT_TRUE(gameOvers.empty());
    return;
  }
  EXPECT_TRUE(h.IsHostageDead);
  EXPECT_EQ(h.GetState(), HS::Killed);
  EXPECT_EQ(Names({Events::OnHostageKilled}).size(), 0u) << "the collapse waits 0.25 s";
  Run(0.3f);
  EXPECT_EQ(Names({Events::OnHostageKilled, Events::OnGameOver}),
            (std::vector<std::string>{Events::OnHostageKilled, Events::OnGameOver}));
  EXPECT_EQ(gameOvers, std::vector<bool>{false});
  EXPECT_EQ(h.puppet->Mode(), PuppetMode::Active);
  EXPECT_EQ(h.puppet->Life(), PuppetLife::Dead);
  // Both ways to freedom are tried on a killed hostage, the chain and a direct call, and neither
  // may lead out of Killed.
  BreakChain(h);
  h.HostageFreed();
  EXPECT_EQ(h.GetState(), HS::Killed) << "final";
}

INSTANTIATE_TEST_SUITE_P(States, ABotKnockedIntoTheHostage,
                         ::testing::Values(Touch{"Walking", BotState::Walking, true},
                                           Touch{"KnockedBack", BotState::Hit, true},
                                           Touch{"DyingFromAFinalShot", BotState::KillWithFinalShot,
                                                 true},
                                           Touch{"Dead", BotState::Dead, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Puts the holder's active puppet right on its hostage, the same overlap by which another bot
// kills one. A holder is exempt for its own hostage, and half a second outlasts the 0.25 s
// collapse delay.
TEST_F(HostageWorld, TheHoldersOwnGripDoesNotKillItsHostage) {
  Bot& holder = MakeBot("bot_holding_hostage", {0, 0, 50});
  Hostage& held = *holder.HeldHostage();
  holder.GetPuppet()->SetMode(PuppetMode::Active);
  holder.GetTransform().SetPosition(held.GetTransform().Position());
  Run(0.5f);
  EXPECT_FALSE(held.IsHostageDead);
  EXPECT_TRUE(gameOvers.empty());
}

// ---- arrows ----

struct Moment {
  const char* name;
  bool freedFirst;
};

struct AnArrowOnTheHostage : HostageWorld, ::testing::WithParamInterface<Moment> {};

TEST_P(AnArrowOnTheHostage, LosesTheLevelAtOnceAndStaysInItsBody) {
  Hostage& h = MakeChained({0, 0, 60});
  if (GetParam().freedFirst) {
    BreakChain(h);
    Run(2);
    ASSERT_EQ(h.GetState(), HS::FreedCompletely);
  }
  const HS stateBefore = h.GetState();
  Arrow& arrow = FireArrow({0, 12, 0}, {0, 12, 60});
  Run(0.3f);
  EXPECT_EQ(Names({Events::OnHostageKilled, Events::OnGameOver}),
            (std::vector<std::string>{Events::OnHostageKilled, Events::OnGameOver}));
  EXPECT_EQ(gameOvers, std::vector<bool>{false});
  ASSERT_NE(arrow.GetTransform().Parent(), nullptr);
  // The arrow becomes a child of the puppet object it struck and, being kinematic, is carried
  // along by it as the body collapses.
  EXPECT_EQ(arrow.GetTransform().Parent()->Object().Tag(), "HostagePuppet");
  EXPECT_TRUE(arrow.Body()->IsKinematic());
  EXPECT_EQ(h.puppet->Life(), PuppetLife::Dead);
  // Death by arrow shows in the puppet and in the events only. The state and IsHostageDead change
  // with a bot's touch, so code that asks whether she is alive must look at the puppet's life as
  // well.
  EXPECT_EQ(h.GetState(), stateBefore);
  EXPECT_FALSE(h.IsHostageDead);
}

// The shipped arrow strikes with its head: one leaving the bow just past a freed hostage
// (the running hero passes through where she stands) flies away from her, harmless.
TEST_F(HostageWorld, AShippedArrowLeavingTheBowJustPastAHostageLeavesHerUnharmed) {
  Hostage& h = MakeChained({0, 0, 0});
  BreakChain(h);
  Run(2);
  ASSERT_EQ(h.GetState(), HS::FreedCompletely);
  // An arrow built by FireArrow would not do here: its box is 6 long and centred, so from z 2.5 it
  // would reach back to -0.5, past the spot where she stands.
  SceneObject* original = library->Template("templates/arrows/arrow_default.json");
  ASSERT_NE(original, nullptr);
  // Released at chest height 2.5 units in front of her, away from her.
  const Vec3 from(0, 12, 2.5f), toward(0, 12, 100);
  SceneObject& copy = world->Instantiate(*original, from, LookRotation(toward - from));
  Arrow& arrow = *copy.Get<Arrow>();
  arrow.Init();
  arrow.Body()->AddForce(glm::normalize(toward - from) * 500.0f, ForceMode::VelocityChange);
  Run(0.3f);
  EXPECT_EQ(Count(Events::OnHostageKilled), 0u);
  EXPECT_EQ(h.puppet->Life(), PuppetLife::Alive);
}

INSTANTIATE_TEST_SUITE_P(Moments, AnArrowOnTheHostage,
                         ::testing::Values(Moment{"WhileTied", false},
                                           Moment{"AfterItWasFreed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostageWorld, AnArrowThroughTheChainFreesTheHostageAndFliesOn) {
  Hostage& h = MakeChained({0, 0, 60});
  HostageChain& chain = ChainOf(h);
  const Vec3 aim = chain.GetTransform().TransformPoint(chain.Object().Get<BoxCollider>()->Centre());
  Arrow& arrow = FireArrow({aim.x, aim.y, 0}, aim);
  Run(0.3f);
  EXPECT_TRUE(chain.IsChainDestroyed());
  EXPECT_EQ(h.GetState(), HS::FreedCompletely);
  // In 0.3 s at 500 the arrow covers 150 units from z 0, so one that passed the chain near z 60 is
  // far beyond it.
  EXPECT_GT(arrow.GetTransform().Position().z, aim.z + 20) << "flies on";
  EXPECT_TRUE(gameOvers.empty()) << "the arrow missed the hostage's body";
}

// ---- resting: far from the hero, out of sight, before the first tap ----

struct RestingHostage : WithMainCamera<HostageWorld> {
  // Both spots are measured against the hero at z -450: this one is 150 units ahead, the other
  // about 427 units away, the root of 400 squared plus 150 squared.
  static constexpr Vec3 kSeenAt{0, 0, -300};
  static constexpr Vec3 kUnseenAt{400, 0, -300};  // well off the camera's side, far from the hero

  void SetUp() override {
    WithMainCamera::SetUp();
    HeroAt({0, 0, -450});
  }
  static int Asleep(Hostage& h) {
    int n = 0;
    for (const Puppet::Part& p : h.puppet->Parts()) n += p.body->IsSleeping() ? 1 : 0;
    return n;
  }
  // Each body's place, from her feet.
  static std::vector<Vec3> Pose(Hostage& h) {
    std::vector<Vec3> out;
    // The offsets are in world axes, so two hostages can be compared body by body only because
    // MakeChained gives them the same rotation.
    for (const Puppet::Part& p : h.puppet->Parts())
      out.push_back(p.object->GetTransform().Position() - h.GetTransform().Position());
    return out;
  }
  // Rest needs the game not yet started, so call this before StartGame. The half second gives her
  // time to settle, and both the flag and each single body are checked.
  Hostage& MakeResting() {
    Hostage& h = MakeChained(kUnseenAt);
    Run(0.5f);
    EXPECT_TRUE(h.IsResting());
    EXPECT_EQ(Asleep(h), static_cast<int>(h.puppet->Parts().size()));
    return h;
  }
};

TEST_F(RestingHostage, SleepsWhereSheStandsAndFollowsHerAnimationAgainOnceSeen) {
  Hostage& seen = MakeChained(kSeenAt);
  Hostage& h = MakeResting();
  EXPECT_FALSE(seen.IsResting());
  EXPECT_EQ(Asleep(seen), 0);
  const std::vector<Vec3> held = Pose(h);
  Run(0.5f);
  EXPECT_EQ(Pose(h), held) << "held still";
  EXPECT_EQ(h.puppet->Parts().size(), seen.puppet->Parts().size());

  LookFrom({0, 40, -450}, {400, 10, -300});
  Run(kFrame);
  EXPECT_FALSE(h.IsResting());
  EXPECT_EQ(Asleep(h), 0);
  // Back on her animation within a few steps: she struggles as her twin does (their clocks
  // a frame apart).
  Run(0.5f);
  const std::vector<Vec3> now = Pose(h), twin = Pose(seen);
  for (std::size_t i = 0; i < now.size(); ++i)
    EXPECT_LT(glm::distance(now[i], twin[i]), 1.0f) << h.puppet->Parts()[i].object->Name();
  // Closeness to the twin could also hold for a pose that never moved, so this shows that she has
  // left it.
  EXPECT_NE(now, held);
}

struct Wake {
  const char* name;
  void (*act)(RestingHostage& w, Hostage& h);
};

struct WhatWakesARestingHostage : RestingHostage, ::testing::WithParamInterface<Wake> {};

TEST_P(WhatWakesARestingHostage, WakesHerForGood) {
  Hostage& h = MakeResting();
  GetParam().act(*this, h);
  // The causes act at different speeds: a change of state wakes her at once, the crate has to fall
  // first. The loop allows up to 60 frames and stops as soon as she is awake.
  for (int i = 0; i < 60 && h.IsResting(); ++i) Run(kFrame);
  EXPECT_FALSE(h.IsResting());
  EXPECT_EQ(Asleep(h), 0);
  // As long as MakeResting gives her to fall asleep, so a hostage allowed to rest again would show
  // it.
  Run(0.5f);
  EXPECT_FALSE(h.IsResting()) << "stays awake";
  EXPECT_EQ(Asleep(h), 0);
  EXPECT_EQ(h.puppet->Life(), PuppetLife::Alive);
}

INSTANTIATE_TEST_SUITE_P(
    Wakes, WhatWakesARestingHostage,
    ::testing::Values(Wake{"Seen",
                           [](RestingHostage& w, Hostage&) {
                             w.LookFrom({0, 40, -450}, {400, 10, -300});
                           }},
                      Wake{"HeroNear",
                           [](RestingHostage& w, Hostage&) {
                             w.HeroAt({300, 0, -300});
                           }},
                      Wake{"GameStarts", [](RestingHostage& w, Hostage&) { w.StartGame(); }},
                      Wake{"StateChanges",
                           [](RestingHostage& w, Hostage& h) {
                             w.BreakChain(h);
                             EXPECT_FALSE(h.IsResting()) << "at once";
                           }},
                      Wake{"SomethingFallsOnHer",
                           [](RestingHostage& w, Hostage& h) {
                             // The crate is a 4-unit cube with its centre 24 above her feet, so
                             // its underside starts 22 up and it has to fall. It wakes her but
                             // does not kill, as the check of her life shows.
                             SceneObject& crate = w.world->CreateObject("Crate");
                             crate.GetTransform().SetPosition(h.GetTransform().Position() +
                                                              Vec3(0, 24, 0));
                             crate.AddComponent<BoxCollider>().SetSize({4, 4, 4});
                             crate.AddComponent<RigidBody>().SetMass(5);
                           }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RestingHostage, AHeldHostageRestsWithHerHolderAndWakesWithIt) {
  Bot& holder = MakeBot("bot_holding_hostage", kUnseenAt);
  Hostage& held = *holder.HeldHostage();
  Run(0.5f);
  ASSERT_TRUE(holder.GetPuppet()->IsCulled());
  EXPECT_TRUE(held.IsResting());
  holder.ChangeState(BotState::Walking);  // its grip moves again
  Run(kFrame);
  EXPECT_FALSE(held.IsResting());
  EXPECT_EQ(Asleep(held), 0);
}

// An arrow that reaches a resting hostage meets the same bodies, where they sleep, and kills
// her as it kills one awake.
TEST_F(RestingHostage, AnArrowMeetsHerBodiesWhereTheySleepAndLosesTheLevel) {
  Hostage& seen = MakeChained(kSeenAt);
  Hostage& h = MakeResting();
  const Vec3 chest(0, 12, 0);
  // Both arrows start 60 units short of their hostage at the same height, so they ought to meet
  // the same body. The name check below then shows that sleep left that body in its place.
  Arrow& atRest = FireArrow(kUnseenAt + chest - Vec3(0, 0, 60), kUnseenAt + chest);
  Arrow& awake = FireArrow(kSeenAt + chest - Vec3(0, 0, 60), kSeenAt + chest);
  Run(0.3f);
  EXPECT_EQ(Names({Events::OnHostageKilled}).size(), 2u);
  for (Arrow* arrow : {&atRest, &awake}) {
    ASSERT_NE(arrow->GetTransform().Parent(), nullptr);
    EXPECT_EQ(arrow->GetTransform().Parent()->Object().Tag(), "HostagePuppet");
  }
  EXPECT_EQ(atRest.GetTransform().Parent()->Object().Name(),
            awake.GetTransform().Parent()->Object().Name());
  EXPECT_FALSE(h.IsResting());
  EXPECT_EQ(h.puppet->Life(), PuppetLife::Dead);
  EXPECT_EQ(seen.puppet->Life(), PuppetLife::Dead);
  EXPECT_EQ(Asleep(h), 0) << "collapsing";
}

// Without a camera to hide from, nobody rests.
TEST_F(RestingHostage, WithoutACameraSheNeverRests) {
  world->Destroy(*camera);
  // The same spot and the same half second as in MakeResting, where she does rest; the missing
  // camera is the one difference.
  Hostage& h = MakeChained(kUnseenAt);
  Run(0.5f);
  EXPECT_FALSE(h.IsResting());
  EXPECT_EQ(Asleep(h), 0);
}

}  // namespace
}  // namespace ql::test
