// The hero's hostage tracer: when its checks run, what starts the one look per level, how
// long the look lasts, and what a freed hostage leaves behind. The hero stands at z = -400;
// the hostages and bots are shipped templates, the nearest target the hero copies is set on the
// game controller by hand.
#include "game/enemies/hostage_tracer.h"

#include <gtest/gtest.h>

#include "game/enemies/hostage.h"
#include "game/flow/game_controller.h"
#include "game/hero/hero.h"
#include "tests/enemies/bot_world.h"

namespace ql::test {
namespace {

using TS = HostageTracer::State;

struct TracerWorld : BotWorld {
  HostageTracer* tracer = nullptr;
  Hero* heroRunner = nullptr;

  void SetUp() override {
    BotWorld::SetUp();
    heroRunner = &hero->AddComponent<Hero>();
    tracer = &hero->AddComponent<HostageTracer>();
    Run(kFrame);  // the tracer's first frame: tracing starts, the first check 0.5 s later
  }
  Hostage& MakeHostage(Vec3 at) {
    SceneObject* original = library->Template("templates/hostages/hostage.json");
    EXPECT_NE(original, nullptr);
    SceneObject& copy = world->Instantiate(*original, at, EulerToQuat({0, 180, 0}));
    Run(kFrame);
    return *copy.Get<Hostage>();
  }
  // A bot the hero is closest to, standing at `at` in the given recorded state.
  Bot& Nearest(Vec3 at, BotState state) {
    Bot& bot = MakeBot("bot_default_a", at);
    bot.SetBotState(state);
    // The hero copies the controller's nearest target every frame.
    GameController::Instance()->SetNearestTarget(&bot);
    return bot;
  }
};

TEST_F(TracerWorld, ChecksStartHalfASecondInAndDoNothingWithoutAnAnnouncedHostage) {
  EXPECT_EQ(tracer->TracingState(), TS::TracingHostage);
  Nearest({0, 0, 0}, BotState::Walking);
  Run(1);
  EXPECT_FALSE(tracer->ShouldLookAtHostage());
  EXPECT_EQ(tracer->TracingState(), TS::TracingHostage) << "no hostage: nothing to look at";
  EXPECT_EQ(tracer->NearestHostagePosition(), Vec3(0));
}

struct AttackCase {
  const char* name;
  BotState state;
  float botZ;  // at x = 30, clear of her; she stands at the origin, 400 from the hero
  bool looks;
};
class TracerAttack : public TracerWorld, public ::testing::WithParamInterface<AttackCase> {};

TEST_P(TracerAttack, OnlyAMovingBotByTheHostageStartsTheLook) {
  const AttackCase& c = GetParam();
  MakeHostage({0, 0, 0});
  Nearest({30, 0, c.botZ}, c.state);
  Run(1);
  EXPECT_EQ(tracer->ShouldLookAtHostage(), c.looks);
  EXPECT_EQ(tracer->TracingState(), c.looks ? TS::PeepAtHostage : TS::TracingHostage);
  EXPECT_EQ(tracer->NearestHostagePosition(), Vec3(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Bots, TracerAttack,
    ::testing::Values(AttackCase{"IdleBesideHer", BotState::Idle, 10, false},
                      AttackCase{"WalkingBesideHer", BotState::Walking, 10, true},
                      AttackCase{"HitBesideHer", BotState::Hit, -15, true},
                      AttackCase{"WalkingTwentyUnitsOff", BotState::Walking, 20, false},
                      AttackCase{"WalkingFarAhead", BotState::Walking, -200, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TracerWorld, TheLookLastsFiveSecondsAndHappensOncePerLevel) {
  MakeHostage({0, 0, 0});
  Bot& first = Nearest({30, 0, 10}, BotState::Walking);
  // The check that finds the attacker starts the look; the flag rises on the next check.
  Run(0.55f);
  ASSERT_EQ(tracer->TracingState(), TS::PeepAtHostage);
  const double lookFrom = world->Time().Time();
  Run(0.15f);
  EXPECT_TRUE(tracer->ShouldLookAtHostage());
  Run(4.6f);
  EXPECT_TRUE(tracer->ShouldLookAtHostage()) << "still inside the 5 s";
  Run(0.5f);
  EXPECT_GT(world->Time().Time() - lookFrom, 5.0);
  EXPECT_FALSE(tracer->ShouldLookAtHostage());
  EXPECT_EQ(tracer->TracingState(), TS::LookAtAttackingBot);

  // Another attacker on another hostage later in the level is not shown.
  first.SetBotState(BotState::Dead);
  MakeHostage({0, 0, 100});
  Nearest({30, 0, 105}, BotState::Walking);
  Run(2);
  EXPECT_FALSE(tracer->ShouldLookAtHostage());
  EXPECT_EQ(tracer->TracingState(), TS::LookAtAttackingBot);
}

TEST_F(TracerWorld, AFreedHostageIsForgottenAndTheLookStillEnds) {
  Hostage& only = MakeHostage({0, 0, 0});
  Nearest({30, 0, 10}, BotState::Walking);
  Run(1);
  ASSERT_TRUE(tracer->ShouldLookAtHostage());
  // Freed during the look: no hostage is left, the checks do nothing and the flag keeps
  // its value until the look is over.
  EventManager::TriggerEvent(Events::OnHostageFreed, static_cast<Component*>(&only));
  Run(1);
  EXPECT_TRUE(tracer->ShouldLookAtHostage());
  Run(4);
  EXPECT_FALSE(tracer->ShouldLookAtHostage()) << "the camera would stare at her spot for good";
}

}  // namespace
}  // namespace ql::test
