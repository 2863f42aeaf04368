/*
 * Covers three kinds of single instance: one created on first use, one looked up in the scene, and
 * the session store. Duplicates fare differently: a second Keeper or Session destroys itself,
 * while a second Manager stays and brings a warning. Tests run a World::Step before checking that
 * a destroyed object is gone.
 */
#include "game/runtime/singleton.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/runtime/session.h"

namespace ql {
namespace {

struct Keeper : SingletonInstance<Keeper> {
  int awakenings = 0;
  void OnSingletonAwake() override { ++awakenings; }
};

struct Manager : KestrelPackages::Tech::SingletonMB<Manager> {
  // Static, so the count outlives the destroyed instance. It also carries over between tests,
  // which is why it is set to zero before counting.
  static inline int destroyed = 0;
  void OnDestroySpecific() override { ++destroyed; }
};

struct SingletonScene : ::testing::Test {
  World world;
  void SetUp() override {
    TypeRegistry::RegisterComponent<Keeper>("Keeper");
    TypeRegistry::RegisterComponent<Manager>("Manager");
  }
};

TEST_F(SingletonScene, InstanceCreatesExactlyOneObjectNamedAfterTheType) {
  Keeper* first = Keeper::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Object().Name(), "Keeper");
  EXPECT_EQ(Keeper::Instance(), first);
  EXPECT_EQ(world.FindAll<Keeper>().size(), 1u);
  EXPECT_TRUE(first->Object().KeepsAcrossLoads());
}

TEST_F(SingletonScene, ALaterCopyInALoadedSceneDestroysItselfAndTheFirstStays) {
  Keeper* first = Keeper::Instance();
  // The first Keeper survives the load, so the builder's copy meets an existing instance. After
  // one step the copy's whole object is gone, and the first has not been awakened again.
  world.SetSceneBuilder([](World& w, int) { w.CreateObject("another").AddComponent<Keeper>(); });
  world.LoadSceneNow(1);
  world.Step(0.01f);
  EXPECT_EQ(Keeper::Instance(), first);
  EXPECT_EQ(world.FindAll<Keeper>().size(), 1u);
  EXPECT_EQ(world.FindByName("another"), nullptr);
  EXPECT_EQ(first->awakenings, 1);
}

TEST_F(SingletonScene,
       SceneManagerIsFoundByLookupWarnsOnDuplicatesAndIsLookedUpAgainAfterDestruction) {
  EXPECT_EQ(Manager::Instance(), nullptr) << "lookup never creates";
  Manager& a = world.CreateObject("a").AddComponent<Manager>();
  world.CreateObject("b").AddComponent<Manager>();
  LogCapture log;
  EXPECT_EQ(Manager::Instance(), &a);
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "There is more than one manager of this type in this scene : Manager"));
  Manager::destroyed = 0;
  world.Destroy(a.Object());
  world.Step(0.01f);
  EXPECT_EQ(Manager::destroyed, 1);
  // The earlier result pointed at the destroyed manager, so the lookup has to run again and finds
  // the remaining one.
  ASSERT_NE(Manager::Instance(), nullptr);
  EXPECT_EQ(Manager::Instance()->Object().Name(), "b");
  Manager::SetActive(false);
  EXPECT_FALSE(world.FindByName("b", true)->ActiveSelf());
}

TEST_F(SingletonScene, SessionKeepsValuesForTheRunAndASecondSessionLoses) {
  Session& session = world.CreateObject("session").AddComponent<Session>();
  session.addToSession("score", 12);
  // any_cast throws when the held type differs, so this also checks that 12 is kept as an int.
  EXPECT_EQ(std::any_cast<int>(Session::Instance()->getFromSession("score", 0)), 12);
  EXPECT_EQ(std::any_cast<int>(session.getFromSession("missing", 5)), 5);
  world.CreateObject("second").AddComponent<Session>();
  world.Step(0.01f);
  EXPECT_EQ(world.FindByName("second"), nullptr);
  EXPECT_EQ(Session::Instance(), &session);
  LogCapture log;
  session.dump();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "score--->12"));
}

}  // namespace
}  // namespace ql
