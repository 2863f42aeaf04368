/*
 * Checks how PoolManager hands out, recycles, takes back and destroys copies of a template object.
 * A pool keeps a stack of free instances and a list of busy ones ordered from oldest to newest;
 * GetInstance moves an object from the first to the second and FreeInstance moves it back. The
 * tests read both containers through FindPool and use the manager's child count to see which
 * copies exist. Limited pools reuse their oldest busy instance when nothing is free, while
 * unlimited ones make another copy.
 */
#include "game/tech/pool_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ql::KestrelPackages::Tech {
namespace {

// A scene with one pool manager and an arrow template; pools are made per test.
struct PoolScene : ::testing::Test {
  // Has to stay the first member: the references below are initialised from it, in declaration
  // order.
  World world;
  SceneObject& managerObject = world.CreateObject("PoolManager");
  PoolManager& pools = managerObject.AddComponent<PoolManager>();
  SceneObject& arrow = world.CreateTemplateObject("Arrow");

  // Keeps the order of taking, so the first element is the oldest busy instance. A failed take
  // leaves a null entry.
  std::vector<SceneObject*> Take(std::string_view id, int count) {
    std::vector<SceneObject*> taken;
    for (int i = 0; i < count; ++i) taken.push_back(pools.GetInstance(id));
    return taken;
  }
  // The pool must exist, since the result of FindPool is used unchecked; FreeCount has the same
  // precondition.
  std::vector<SceneObject*> Busy(std::string_view id) const {
    std::vector<SceneObject*> out;
    for (const Ref<SceneObject>& r : pools.FindPool(id)->m_BusyInstances) out.push_back(r.Get());
    return out;
  }
  std::size_t FreeCount(std::string_view id) const {
    return pools.FindPool(id)->m_FreeInstances.size();
  }
  bool IsPoolChild(const SceneObject* o) const {
    return o->GetTransform().Parent() == &managerObject.GetTransform();
  }
};

TEST_F(PoolScene, CreatePoolMakesInactiveNumberedChildrenAndASecondCreateKeepsTheFirst) {
  pools.CreatePool("ArrowPool_Default", &arrow, 3, true);
  ASSERT_TRUE(pools.PoolExists("ArrowPool_Default"));
  ASSERT_EQ(managerObject.GetTransform().ChildCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const SceneObject& copy = managerObject.GetTransform().Child(i)->Object();
    EXPECT_EQ(copy.Name(), "Arrow" + std::to_string(i));
    EXPECT_FALSE(copy.ActiveSelf());
  }

  SceneObject& other = world.CreateTemplateObject("Frost");
  LogCapture log;
  // Template, size and limit all differ from the first call, so whichever of them replaced the
  // original would show in the checks below.
  pools.CreatePool("ArrowPool_Default", &other, 7, false);
  EXPECT_EQ(log.Count(LogLevel::Error, "A pool already exists for the object ArrowPool_Default"),
            1);
  const PoolManager::Pool* pool = pools.FindPool("ArrowPool_Default");
  EXPECT_EQ(pool->m_FreeInstances.size(), 3u);
  EXPECT_EQ(pool->m_Template.Get(), &arrow);
  EXPECT_TRUE(pool->m_LimitedPool);
  EXPECT_EQ(managerObject.GetTransform().ChildCount(), 3);
}

TEST_F(PoolScene, NoDictionaryUntilTheFirstPoolAndMissingPoolsAreReportedForTakeAndFree) {
  EXPECT_FALSE(pools.PoolExists("ArrowPool_Default"));
  SceneObject& stray = world.CreateObject("stray");
  LogCapture log;
  EXPECT_EQ(pools.GetInstance("ArrowPool_Frost"), nullptr);
  pools.FreeInstance("ArrowPool_Frost", &stray);
  EXPECT_TRUE(
      log.Contains(LogLevel::Error,
                   "There is no pool for the object ArrowPool_Frost ! can't return any object"));
  EXPECT_TRUE(log.Contains(
      LogLevel::Error, "There is no pool for the object ArrowPool_Frost ! can't free this object"));
  // Freeing into an existing pool would deactivate the object and make it a child of the manager.
  EXPECT_TRUE(stray.ActiveSelf()) << "nothing changes when the pool is missing";
  EXPECT_EQ(stray.GetTransform().Parent(), nullptr);
  pools.CreatePool("ArrowPool_Default", &arrow, 1, true);
  EXPECT_FALSE(pools.PoolExists("arrowpool_default")) << "names compare exactly";
}

TEST_F(PoolScene, APoolWithoutTemplateIsRegisteredEmptyAndItsLimitedTakeIsSilentlyNothing) {
  LogCapture log;
  // The missing template costs a warning that names the pool, but the pool is still registered, so
  // a later take finds it empty rather than absent.
  pools.CreatePool("Empty", nullptr, 5, true);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Empty"), 1);
  EXPECT_TRUE(pools.PoolExists("Empty"));
  log.Clear();
  EXPECT_EQ(pools.GetInstance("Empty"), nullptr);
  EXPECT_TRUE(log.Records().empty());
  pools.CreatePool("None", &arrow, 0, true);
  pools.CreatePool("Negative", &arrow, -4, true);
  // Counts of 0 and -4 both produce no copies, just as the missing template did.
  EXPECT_EQ(managerObject.GetTransform().ChildCount(), 0);
  EXPECT_EQ(pools.GetInstance("Negative"), nullptr);
}

TEST_F(PoolScene, ALimitedPoolRecyclesItsOldestBusyInstance) {
  pools.CreatePool("ArrowPool_Default", &arrow, 10, true);
  const std::vector<SceneObject*> first = Take("ArrowPool_Default", 10);
  SceneObject* oldest = first[0];
  oldest->GetTransform().SetPosition({5, 6, 7});

  SceneObject* eleventh = pools.GetInstance("ArrowPool_Default");
  EXPECT_EQ(eleventh, oldest);
  EXPECT_TRUE(eleventh->ActiveSelf());
  // The recycled instance moves to the back of the busy list, so the expected order is the second
  // to the tenth, then the first. The next take would therefore recycle what was taken second.
  std::vector<SceneObject*> expected(first.begin() + 1, first.end());
  expected.push_back(oldest);
  EXPECT_EQ(Busy("ArrowPool_Default"), expected);
  EXPECT_EQ(FreeCount("ArrowPool_Default"), 0u);
  EXPECT_EQ(managerObject.GetTransform().ChildCount(), 10) << "a limited pool never grows";
}

TEST_F(PoolScene, AnUnlimitedPoolGrowsWithCopiesOutsideTheManagerUntilFreed) {
  pools.CreatePool("Grow", &arrow, 1, false);
  SceneObject* pooled = pools.GetInstance("Grow");
  SceneObject* grown = pools.GetInstance("Grow");
  ASSERT_NE(grown, nullptr);
  EXPECT_NE(grown, pooled);
  // A copy made on demand carries the bare template name, while the ones made by CreatePool are
  // numbered from Arrow0.
  EXPECT_EQ(grown->Name(), "Arrow");
  EXPECT_FALSE(IsPoolChild(grown));
  EXPECT_EQ(Busy("Grow"), (std::vector<SceneObject*>{pooled, grown}));

  grown->GetTransform().SetPosition({1, 2, 3});
  pools.FreeInstance("Grow", grown);
  // Freeing is what brings a grown copy under the manager; from then on it is kept like the
  // instances made up front.
  EXPECT_TRUE(IsPoolChild(grown));
  EXPECT_FALSE(grown->ActiveSelf());
  EXPECT_EQ(grown->GetTransform().Position(), Vec3(1, 2, 3)) << "world placement kept";
  EXPECT_EQ(pools.GetInstance("Grow"), grown) << "the free stack is last in, first out";
}

TEST_F(PoolScene, FreeingTwiceLeavesOneEntryAndAnOutsideObjectJoinsThePool) {
  pools.CreatePool("ArrowPool_Default", &arrow, 2, true);
  SceneObject* taken = pools.GetInstance("ArrowPool_Default");
  pools.FreeInstance("ArrowPool_Default", taken);
  pools.FreeInstance("ArrowPool_Default", taken);
  // One instance was never taken and one came back, so a duplicate entry would make this 3 and let
  // the same object be handed out twice.
  EXPECT_EQ(FreeCount("ArrowPool_Default"), 2u);
  EXPECT_TRUE(Busy("ArrowPool_Default").empty());

  SceneObject& stray = world.CreateObject("stray");
  pools.FreeInstance("ArrowPool_Default", &stray);
  EXPECT_EQ(FreeCount("ArrowPool_Default"), 3u);
  EXPECT_FALSE(stray.ActiveSelf());
  EXPECT_TRUE(IsPoolChild(&stray));
  // The stray was freed last, so it is on top of the free stack and comes out before the pool's
  // own two.
  EXPECT_EQ(pools.GetInstance("ArrowPool_Default"), &stray);
  EXPECT_TRUE(stray.ActiveSelf());
}

TEST_F(PoolScene, FreePoolGivesEveryBusyInstanceBackAndReleaseDestroysOnlyTheFreeOnes) {
  pools.CreatePool("A", &arrow, 3, true);
  pools.CreatePool("B", &arrow, 2, true);
  Take("A", 3);
  Take("B", 2);
  pools.FreePool("A");
  EXPECT_EQ(FreeCount("A"), 3u);
  EXPECT_TRUE(Busy("A").empty());
  pools.FreePool("missing");  // silent
  // Pool A has nothing busy by now, so this shows its effect on B.
  pools.FreeAllPools();
  EXPECT_EQ(FreeCount("B"), 2u);

  SceneObject* kept = pools.GetInstance("A");
  // Taking an instance does not detach it from the manager. Unparenting it here keeps it out of
  // the child count below.
  kept->GetTransform().SetParent(nullptr);
  pools.ReleasePool("A");
  // Destroyed objects are checked after a step, so that their removal has taken effect.
  world.Step(0.01f);
  EXPECT_FALSE(pools.PoolExists("A"));
  EXPECT_FALSE(kept->IsDestroyed()) << "busy instances are left alone";
  EXPECT_TRUE(kept->ActiveSelf());
  // These are the two instances of B: the two free ones of A are gone and the kept one was
  // detached.
  EXPECT_EQ(managerObject.GetTransform().ChildCount(), 2);

  pools.ReleaseAllPools();
  world.Step(0.01f);
  EXPECT_FALSE(pools.PoolExists("B"));
  EXPECT_EQ(managerObject.GetTransform().ChildCount(), 0);
  // The pool itself is gone, so this is the missing-pool case and not an empty pool.
  EXPECT_EQ(pools.GetInstance("B"), nullptr);
}

TEST_F(PoolScene, AFreeInstanceDestroyedElsewhereIsSkipped) {
  pools.CreatePool("A", &arrow, 2, true);
  // Of Arrow0 and Arrow1, the second was added last and would be handed out first, so destroying
  // it puts a dead entry on top of the stack.
  SceneObject& top = managerObject.GetTransform().Child(1)->Object();
  world.Destroy(top);
  world.Step(0.01f);
  SceneObject* taken = pools.GetInstance("A");
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->Name(), "Arrow0");
  // This one is destroyed while busy, which leaves the limited pool with neither a free instance
  // nor a living one to recycle.
  world.Destroy(*taken);
  world.Step(0.01f);
  EXPECT_EQ(pools.GetInstance("A"), nullptr) << "nothing left to hand out or recycle";
}

TEST_F(PoolScene, TheManagerIsFoundByLookup) {
  // The fixture only adds the component to an object; no separate registration is needed for
  // Instance to find it.
  EXPECT_EQ(PoolManager::Instance(), &pools);
}

}  // namespace
}  // namespace ql::KestrelPackages::Tech
