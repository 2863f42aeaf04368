/*
 * Checks the order in which a World calls component hooks, and which objects lookups return. Most
 * tests attach a Probe that appends each hook it receives to a Journal, advance the world with
 * Step, and compare the journal with an exact sequence. Creation, activation and enabling write
 * entries at once, while Start, the update passes, deferred destruction and requested scene loads
 * happen inside Step. Clearing the journal between phases limits a comparison to the hooks that
 * came after it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/probe.h"

namespace ql::test {
namespace {

using ::testing::ElementsAre;

constexpr float kFrame = 1.0f / 60.0f;

TEST(Lifecycle, CreationRunsAwakeEnableAtOnceAndStartBeforeFirstUpdateNextFrame) {
  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
  SceneObject& o = world.CreateObject("a");
  AddProbe(o, j, "a");
  EXPECT_THAT(j, ElementsAre("a.Awake", "a.OnEnable"));
  j.clear();
  world.Step(kFrame);
  EXPECT_THAT(j, ElementsAre("a.Start", "a.Update", "a.LateUpdate"));
}

// A second singleton destroys its own object from Awake: nothing of that object may go
// live afterwards (no OnEnable, no Start, no later components woken, no children).
TEST(Lifecycle, ObjectDestroyedWhileItIsWokenNeverGoesLive) {
  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
  SceneObject& o = world.CreateObject("a");
  auto first = std::make_unique<Probe>();
  first->journal = &j;
  first->label = "first";
  // Destroy only marks the object here: OnDestroy is not written until the Step below. The mark
  // still takes effect at once, since the probes added afterwards to the object and its new child
  // don't wake.
  first->onAwake = [](Probe& self) { self.GetWorld().Destroy(self.Object()); };
  // The probe is built by hand because onAwake has to be set before AddComponent, which runs Awake
  // before it returns.
  o.AddComponent(std::move(first), TypeRegistry::TypeOf<Probe>());
  AddProbe(o, j, "second");
  AddProbe(world.CreateObject("child", &o), j, "child");
  EXPECT_THAT(j, ElementsAre("first.Awake"));
  world.Step(kFrame);
  EXPECT_THAT(j, ElementsAre("first.Awake", "first.OnDestroy"));
  EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST(Lifecycle, DisabledComponentAwakesButNeverStartsUntilEnabled) {
  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
  SceneObject& o = world.CreateObject("a");
  auto probe = std::make_unique<Probe>();
  probe->journal = &j;
  probe->label = "a";
  // Disabling before attaching means AddComponent runs Awake but not OnEnable. Disabled any later,
  // the probe would already have written OnEnable.
  probe->SetEnabled(false);
  Probe& p = static_cast<Probe&>(o.AddComponent(std::move(probe), TypeRegistry::TypeOf<Probe>()));
  world.Step(kFrame);
  EXPECT_THAT(j, ElementsAre("a.Awake"));
  j.clear();
  p.SetEnabled(true);
  world.Step(kFrame);
  EXPECT_THAT(j, ElementsAre("a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"));
}

TEST(Lifecycle, ObjectCreatedInsideAnUpdateStartsNextFrame) {
  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
  SceneObject& spawner = world.CreateObject("spawner");
  Probe& p = AddProbe(spawner, j, "s");
  bool spawned = false;
  p.onUpdate = [&](Probe& self) {
    // Without this guard the second frame would spawn another child and put its Awake and OnEnable
    // into the journal.
    if (spawned) return;
    spawned = true;
    SceneObject& child = self.GetWorld().CreateObject("child");
    AddProbe(child, j, "c");
  };
  world.Step(kFrame);
  // The child wakes inside the spawner's Update, so its entries directly follow s.Update. Not
  // having started, it is left out of this frame's LateUpdate.
  EXPECT_THAT(j, ElementsAre("s.Awake", "s.OnEnable", "s.Start", "s.Update", "c.Awake",
                             "c.OnEnable", "s.LateUpdate"));
  j.clear();
  world.Step(kFrame);
  // Pending Starts run before the Update pass, so c.Start precedes even the older spawner's
  // Update. Each pass then finishes for both objects before the next begins.
  EXPECT_THAT(j, ElementsAre("c.Start", "s.Update", "c.Update", "s.LateUpdate", "c.LateUpdate"));
}

TEST(Lifecycle, DestructionIsDeferredAndDisablesThenDestroysChildrenFirst) {
  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
  SceneObject& parent = world.CreateObject("p");
  SceneObject& child = world.CreateObject("c", &parent);
  AddProbe(parent, j, "p");
  Probe& c = AddProbe(child, j, "c");
  world.Step(kFrame);
  j.clear();
  Ref<Probe> childRef(&c);
  Ref<SceneObject> parentRef(&parent);
  world.Destroy(parent);
  EXPECT_TRUE(childRef) << "destruction waits for the end of the frame";
  world.Step(kFrame);
  // The doomed tree still gets its whole frame. Teardown then makes two passes, each child first:
  // OnDisable for the entire tree, then OnDestroy.
  EXPECT_THAT(j, ElementsAre("p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate", "c.OnDisable",
                             "p.OnDisable", "c.OnDestroy", "p.OnDestroy"));
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(parentRef);
  EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST(Lifecycle, RefToDestroyedComponentIsEmptyWhileItsObjectLives) {
  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
  SceneObject& o = world.CreateObject("a");
  Probe& p = AddProbe(o, j, "a");
  Ref<Probe> ref(&p);
  Ref<SceneObject> objectRef(&o);
  world.Destroy(p);
  world.Step(kFrame);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(objectRef);
  EXPECT_EQ(o.Get<Probe>(), nullptr);
  // Destroyed before its first frame, the component still starts and updates once, because removal
  // comes at the end of that Step.
  EXPECT_THAT(j, ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate",
                             "a.OnDisable", "a.OnDestroy"));
}

TEST(Lifecycle, DestroyingFromOnDestroyAndCreatingUnderTheDyingTreeIsSafe) {
  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
  SceneObject& a = world.CreateObject("a");
  SceneObject& b = world.CreateObject("b");
  Probe& pa = AddProbe(a, j, "a");
  AddProbe(b, j, "b");
  pa.onDestroy = [&](Probe& self) {
    self.GetWorld().Destroy(b);
    SceneObject& late = self.GetWorld().CreateObject("late", &a);
    AddProbe(late, j, "late");
  };
  world.Destroy(a);
  world.Step(kFrame);
  // One Step has to be enough: b, marked during teardown, and late, created during it, are both
  // gone by the end of the same frame.
  EXPECT_EQ(world.ObjectCount(), 0u);
  EXPECT_NE(std::find(j.begin(), j.end(), "b.OnDestroy"), j.end());
  // Born under a dying parent, it never woke, so it gets no hooks; it goes with the tree.
  EXPECT_EQ(std::find(j.begin(), j.end(), "late.Awake"), j.end());
}

TEST(Lifecycle, DeactivatingAParentStopsChildUpdatesAndRoutines) {
  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
  SceneObject& parent = world.CreateObject("p");
  SceneObject& child = world.CreateObject("c", &parent);
  Probe& c = AddProbe(child, j, "c");
  int ticks = 0;
  c.StartRoutine(CountFrames(ticks));
  world.Step(kFrame);
  // Sampled after a frame, so the later comparison doesn't depend on how many ticks starting the
  // routine produced.
  const int ticksBefore = ticks;
  j.clear();
  parent.SetActive(false);
  EXPECT_FALSE(child.ActiveInHierarchy());
  // Deactivating the parent leaves the child's own flag alone; only the answer for the hierarchy
  // changes.
  EXPECT_TRUE(child.ActiveSelf());
  world.Step(kFrame);
  world.Step(kFrame);
  EXPECT_THAT(j, ElementsAre("c.OnDisable"));
  EXPECT_EQ(ticks, ticksBefore);
  // Deactivation removes the routine from the world instead of pausing it, unlike suspension,
  // under which routines go on.
  EXPECT_EQ(world.Routines().Count(), 0u);
  j.clear();
  parent.SetActive(true);
  world.Step(kFrame);
  EXPECT_THAT(j, ElementsAre("c.OnEnable", "c.Update", "c.LateUpdate"))
      << "Awake and Start run once only";
}

TEST(Lifecycle, InactiveObjectDefersAwakeUntilActivated) {
  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
  SceneObject& o = world.CreateObject("a");
  o.SetActive(false);
  AddProbe(o, j, "a");
  world.Step(kFrame);
  EXPECT_TRUE(j.empty());
  o.SetActive(true);
  // No Step in between: SetActive itself runs the deferred Awake and then OnEnable.
  EXPECT_THAT(j, ElementsAre("a.Awake", "a.OnEnable"));
}

TEST(Lifecycle, SceneLoadReplacesObjectsExceptKeptOnesThenNotifiesThenStartsNextFrame) {
  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
  // Runs on each load with the scene's index, so loading 1 creates object "scene1" with a probe
  // labelled "s1".
  world.SetSceneBuilder([&](World& w, int index) {
    SceneObject& o = w.CreateObject("scene" + std::to_string(index));
    AddProbe(o, j, "s" + std::to_string(index));
  });
  // Writing to the same journal shows where the notification falls among the hooks.
  world.sceneLoaded.Add([&](int index) { j.push_back("loaded " + std::to_string(index)); });
  SceneObject& keeper = world.CreateObject("keeper");
  world.KeepAcrossLoads(keeper);
  AddProbe(keeper, j, "k");
  world.LoadSceneNow(0);
  world.Step(kFrame);
  j.clear();

  world.LoadScene(1);
  EXPECT_EQ(world.ActiveScene(), 0) << "the load waits for the end of the frame";
  world.Step(kFrame);
  // The old scene is torn down before the new one is built, and listeners hear of the load once
  // the new objects are awake. The keeper gets no OnDisable or OnDestroy.
  EXPECT_THAT(j,
              ElementsAre("k.Update", "s0.Update", "k.LateUpdate", "s0.LateUpdate", "s0.OnDisable",
                          "s0.OnDestroy", "s1.Awake", "s1.OnEnable", "loaded 1"));
  EXPECT_EQ(world.ActiveScene(), 1);
  EXPECT_NE(world.FindByName("keeper"), nullptr);
  EXPECT_EQ(world.FindByName("scene0"), nullptr);
  j.clear();
  world.Step(kFrame);
  EXPECT_THAT(j, ElementsAre("s1.Start", "k.Update", "s1.Update", "k.LateUpdate", "s1.LateUpdate"));
}

TEST(Lifecycle, LookupsSkipInactiveUnlessAskedAndNeverSeeTemplates) {
  World world;
  SceneObject& active = world.CreateObject("a");
  active.SetTag("Player");
  SceneObject& hidden = world.CreateObject("h");
  hidden.SetTag("Player");
  // Probes added this way have no journal, so their hooks write nothing; this test looks only at
  // lookup results.
  hidden.AddComponent<Probe>();
  hidden.SetActive(false);
  SceneObject& tmpl = world.CreateTemplateObject("t");
  tmpl.SetTag("Player");
  tmpl.AddComponent<Probe>();

  EXPECT_EQ(world.FindWithTag("Player"), &active);
  EXPECT_EQ(world.FindAllWithTag("Player").size(), 1u);
  EXPECT_EQ(world.FindFirst<Probe>(), nullptr);
  // Passing true admits the inactive object's probe. The count is 1, not 2, because the template's
  // probe stays out even then.
  EXPECT_EQ(world.FindAll<Probe>(true).size(), 1u);
  EXPECT_EQ(world.FindByName("h"), nullptr);
  EXPECT_EQ(world.FindByName("h", true), &hidden);

  SceneObject& child = world.CreateObject("child", &active);
  SceneObject& grandchild = world.CreateObject("grandchild", &child);
  Probe& deep = grandchild.AddComponent<Probe>();
  // The search goes below direct children, as the probe sits two levels down.
  EXPECT_EQ(active.GetInChildren<Probe>(), &deep);
  // The upward search begins with the object itself, which is why grandchild finds its own probe
  // while child, just above it, finds none.
  EXPECT_EQ(grandchild.GetInParents<Probe>(), &deep);
  EXPECT_EQ(child.GetInParents<Probe>(), nullptr);
  grandchild.SetActive(false);
  EXPECT_EQ(active.GetInChildren<Probe>(), nullptr);
  EXPECT_EQ(active.GetInChildren<Probe>(true), &deep);
}

}  // namespace
}  // namespace ql::test
