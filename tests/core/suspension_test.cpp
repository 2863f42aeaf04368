// Suspension: a paused part of the scene stays active and live but gets no per-frame hook;
// OnSuspend and OnResume bracket the pause for what is live through it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>

#include "tests/core/probe.h"

namespace ql::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kFrame = 1.0f / 60.0f;

// A probe that also notes its fixed step and the suspension hooks.
class Pausable : public Probe {
 public:
  void FixedUpdate() override { Note("FixedUpdate"); }
  void OnSuspend() override { Note("OnSuspend"); }
  void OnResume() override { Note("OnResume"); }
};

Pausable& AddPausable(SceneObject& object, Journal& journal, std::string label) {
  auto probe = std::make_unique<Pausable>();
  probe->journal = &journal;
  probe->label = std::move(label);
  Pausable& ref = *probe;
  object.AddComponent(std::move(probe), TypeRegistry::TypeOf<Pausable>());
  return ref;
}

// What one frame of a started, running probe writes.
Journal Frame(const std::string& label) {
  return {label + ".FixedUpdate", label + ".Update", label + ".LateUpdate"};
}

class SuspensionTest : public ::testing::Test {
 protected:
  // One fixed step per frame, so that a frame's journal is the same every time.
  SuspensionTest() { world.Time().SetFixedDeltaTime(kFrame); }

  // Journal of the next `frames` frames alone.
  Journal Steps(int frames = 1) {
    j.clear();
    for (int i = 0; i < frames; ++i) world.Step(kFrame);
    return j;
  }
  // Journal of `action` alone.
  template <class Fn>
  Journal During(Fn&& action) {
    j.clear();
    action();
    return j;
  }

  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
};

TEST_F(SuspensionTest, SubtreeKeepsLivingWithoutPerFrameHooksUntilResumed) {
  SceneObject& parent = world.CreateObject("p");
  SceneObject& child = world.CreateObject("c", &parent);
  AddPausable(parent, j, "p");
  Pausable& c = AddPausable(child, j, "c");
  int ticks = 0;
  c.StartRoutine(CountFrames(ticks));
  int calls = 0;
  c.CallEvery(0, kFrame * 0.5f, [&calls] { ++calls; });
  Steps();

  EXPECT_THAT(During([&] { parent.SetSuspended(true); }),
              ElementsAre("p.OnSuspend", "c.OnSuspend"));
  EXPECT_TRUE(child.SuspendedInHierarchy());
  EXPECT_FALSE(child.SuspendedSelf());
  EXPECT_TRUE(child.ActiveInHierarchy());
  EXPECT_TRUE(c.IsLive());
  EXPECT_TRUE(c.IsSuspended());
  EXPECT_FALSE(c.IsRunning());
  EXPECT_THAT(During([&] { parent.SetSuspended(true); }), IsEmpty()) << "already suspended";

  const int ticksBefore = ticks;
  const int callsBefore = calls;
  EXPECT_THAT(Steps(3), IsEmpty());
  EXPECT_EQ(ticks, ticksBefore + 3) << "routines go on";
  EXPECT_GT(calls, callsBefore) << "timed calls go on";
  EXPECT_EQ(world.Routines().Count(), 1u);

  EXPECT_THAT(During([&] { parent.SetSuspended(false); }), ElementsAre("p.OnResume", "c.OnResume"));
  EXPECT_TRUE(c.IsRunning());
  EXPECT_THAT(Steps(), ElementsAre("p.FixedUpdate", "c.FixedUpdate", "p.Update", "c.Update",
                                   "p.LateUpdate", "c.LateUpdate"));
}

// The hooks follow the hierarchy's state, not each call: a child suspended by itself under
// a suspended parent is told nothing until the last of the two lets go.
TEST_F(SuspensionTest, NestedSuspensionsTellOnlyWhereTheHierarchyStateChanges) {
  SceneObject& parent = world.CreateObject("p");
  SceneObject& child = world.CreateObject("c", &parent);
  AddPausable(parent, j, "p");
  AddPausable(child, j, "c");
  Steps();
  EXPECT_THAT(During([&] { child.SetSuspended(true); }), ElementsAre("c.OnSuspend"));
  EXPECT_THAT(Steps(), ElementsAre("p.FixedUpdate", "p.Update", "p.LateUpdate"));
  EXPECT_THAT(During([&] { parent.SetSuspended(true); }), ElementsAre("p.OnSuspend"));
  EXPECT_THAT(During([&] { parent.SetSuspended(false); }), ElementsAre("p.OnResume"));
  EXPECT_TRUE(child.SuspendedInHierarchy());
  EXPECT_THAT(Steps(), ElementsAre("p.FixedUpdate", "p.Update", "p.LateUpdate"));
  EXPECT_THAT(During([&] { parent.SetSuspended(true); }), ElementsAre("p.OnSuspend"));
  EXPECT_THAT(During([&] { child.SetSuspended(false); }), IsEmpty()) << "the parent still holds it";
  EXPECT_TRUE(child.SuspendedInHierarchy());
  EXPECT_THAT(Steps(), IsEmpty());
  EXPECT_THAT(During([&] { parent.SetSuspended(false); }), ElementsAre("p.OnResume", "c.OnResume"));
  EXPECT_THAT(Steps(), ElementsAre("p.FixedUpdate", "c.FixedUpdate", "p.Update", "c.Update",
                                   "p.LateUpdate", "c.LateUpdate"));
}

// Start still runs on a component that goes live while suspended; its per-frame hooks wait
// for the resume, which it hears of even though it never heard OnSuspend.
TEST_F(SuspensionTest, ComponentAddedWhileSuspendedStartsButUpdatesOnlyOnceResumed) {
  SceneObject& o = world.CreateObject("a");
  o.SetSuspended(true);
  EXPECT_THAT(During([&] { AddPausable(o, j, "a"); }), ElementsAre("a.Awake", "a.OnEnable"));
  EXPECT_THAT(Steps(), ElementsAre("a.Start"));
  EXPECT_THAT(Steps(2), IsEmpty());
  EXPECT_THAT(During([&] { o.SetSuspended(false); }), ElementsAre("a.OnResume"));
  EXPECT_EQ(Steps(), Frame("a"));

  // Resumed before its first frame, its Start registers it as usual.
  SceneObject& late = world.CreateObject("b");
  late.SetSuspended(true);
  AddPausable(late, j, "b");
  EXPECT_THAT(During([&] { late.SetSuspended(false); }), ElementsAre("b.OnResume"));
  Journal frame = Steps();
  std::erase_if(frame, [](const std::string& e) { return e.rfind("a.", 0) == 0; });
  EXPECT_THAT(frame, ElementsAre("b.Start", "b.FixedUpdate", "b.Update", "b.LateUpdate"));

  // Under a suspended parent from birth.
  SceneObject& child = world.CreateObject("c", &o);
  o.SetSuspended(true);
  SceneObject& born = world.CreateObject("d", &o);
  EXPECT_FALSE(child.SuspendedSelf());
  EXPECT_TRUE(child.SuspendedInHierarchy());
  EXPECT_TRUE(born.SuspendedInHierarchy());
  AddPausable(born, j, "d");
  frame = Steps();
  std::erase_if(frame, [](const std::string& e) { return e.rfind("b.", 0) == 0; });
  EXPECT_THAT(frame, ElementsAre("d.Start"));
}

// Going out of and back into the live state while suspended: OnResume only reaches what is
// live when the resume comes, and only a live, resumed component updates.
TEST_F(SuspensionTest, TogglingWhileSuspendedKeepsHooksPairedWithTheLiveState) {
  enum class Toggle { Object, Component };
  struct Case {
    const char* name;
    const char* script;  // s suspend, r resume, - off, + on, f one frame
    Journal expected;
  };
  const Case cases[] = {
      {"off and on while suspended",
       "s-f+frf",
       {"a.OnSuspend", "a.OnDisable", "a.OnEnable", "a.OnResume", "a.FixedUpdate", "a.Update",
        "a.LateUpdate"}},
      {"off while suspended, on after the resume",
       "s-rf+f",
       {"a.OnSuspend", "a.OnDisable", "a.OnEnable", "a.FixedUpdate", "a.Update", "a.LateUpdate"}},
      {"off before the suspension, on while suspended",
       "-s+frf",
       {"a.OnDisable", "a.OnEnable", "a.OnResume", "a.FixedUpdate", "a.Update", "a.LateUpdate"}},
      {"off through the whole suspension",
       "-sr+f",
       {"a.OnDisable", "a.OnEnable", "a.FixedUpdate", "a.Update", "a.LateUpdate"}},
  };
  for (Toggle toggle : {Toggle::Object, Toggle::Component}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << c.name << (toggle == Toggle::Object ? " (SetActive)" : " (SetEnabled)"));
      SceneObject& o = world.CreateObject("a");
      Pausable& p = AddPausable(o, j, "a");
      Steps();
      j.clear();
      for (const char* s = c.script; *s; ++s) {
        switch (*s) {
          case 's':
            o.SetSuspended(true);
            break;
          case 'r':
            o.SetSuspended(false);
            break;
          case '-':
          case '+':
            if (toggle == Toggle::Object) {
              o.SetActive(*s == '+');
            } else {
              p.SetEnabled(*s == '+');
            }
            break;
          case 'f':
            world.Step(kFrame);
            break;
          default:
            break;
        }
      }
      EXPECT_EQ(j, c.expected);
      world.Destroy(o);
      Steps();
    }
  }
}

TEST_F(SuspensionTest, ReparentingCarriesTheParentsSuspension) {
  struct Case {
    const char* name;
    bool fromSuspended;  // the old parent (none when false)
    bool toSuspended;    // the new parent (none when false)
    bool selfSuspended;
    Journal hooks;  // of the move
    bool updates;   // after it
  };
  const Case cases[] = {
      {"into a suspended parent", false, true, false, {"a.OnSuspend"}, false},
      {"out of a suspended parent", true, false, false, {"a.OnResume"}, true},
      {"from one suspended parent to another", true, true, false, {}, false},
      {"suspended by itself, out of a suspended parent", true, false, true, {}, false},
      {"suspended by itself, into a suspended parent", false, true, true, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& from = world.CreateObject("from");
    SceneObject& to = world.CreateObject("to");
    SceneObject& o = world.CreateObject("a", c.fromSuspended ? &from : nullptr);
    SceneObject& below = world.CreateObject("below", &o);
    AddPausable(o, j, "a");
    Steps();
    from.SetSuspended(c.fromSuspended);
    to.SetSuspended(c.toSuspended);
    o.SetSuspended(c.selfSuspended);
    EXPECT_EQ(
        During([&] { o.GetTransform().SetParent(c.toSuspended ? &to.GetTransform() : nullptr); }),
        c.hooks);
    EXPECT_EQ(o.SuspendedInHierarchy(), !c.updates);
    EXPECT_EQ(below.SuspendedInHierarchy(), !c.updates) << "the subtree follows";
    EXPECT_EQ(Steps(), c.updates ? Frame("a") : Journal{});
    world.Destroy(from);
    world.Destroy(to);
    world.Destroy(o);
    Steps();
  }
}

// Suspending from a hook takes effect at once: later components in the same pass skip it.
TEST_F(SuspensionTest, SuspendingFromAnUpdateStopsTheRestOfTheFrame) {
  SceneObject& controller = world.CreateObject("ctl");
  SceneObject& far = world.CreateObject("far");
  Probe& ctl = AddProbe(controller, j, "ctl");
  AddPausable(far, j, "far");
  Steps();
  ctl.onUpdate = [&](Probe&) { far.SetSuspended(!far.SuspendedSelf()); };
  EXPECT_THAT(Steps(),
              ElementsAre("far.FixedUpdate", "ctl.Update", "far.OnSuspend", "ctl.LateUpdate"));
  // Resumed mid-frame: back on the lists for the next pass (here LateUpdate).
  EXPECT_THAT(Steps(),
              ElementsAre("ctl.Update", "far.OnResume", "ctl.LateUpdate", "far.LateUpdate"));

  // One added and resumed inside an Update has not started: no LateUpdate before its Start.
  bool added = false;
  ctl.onUpdate = [&](Probe&) {
    if (std::exchange(added, true)) return;
    far.SetSuspended(true);
    AddPausable(far, j, "new");
    far.SetSuspended(false);
  };
  Journal frame = Steps();
  std::erase_if(frame, [](const std::string& e) { return e.rfind("far.", 0) == 0; });
  EXPECT_THAT(frame, ElementsAre("ctl.Update", "new.Awake", "new.OnEnable", "new.OnResume",
                                 "ctl.LateUpdate"));
  frame = Steps();
  std::erase_if(frame, [](const std::string& e) { return e.rfind("far.", 0) == 0; });
  EXPECT_THAT(frame, ElementsAre("new.Start", "new.FixedUpdate", "ctl.Update", "new.Update",
                                 "ctl.LateUpdate", "new.LateUpdate"));
}

TEST_F(SuspensionTest, CopiesAreNeverSuspendedByThemselves) {
  SceneObject& original = world.CreateObject("orig");
  SceneObject& inner = world.CreateObject("inner", &original);
  AddPausable(original, j, "orig");
  AddPausable(inner, j, "inner");
  SceneObject& dormant = world.CreateObject("dormant");
  dormant.SetSuspended(true);
  original.SetSuspended(true);
  inner.SetSuspended(true);
  Steps();

  auto adopt = [&](SceneObject& copy, const std::string& label) {
    copy.Get<Probe>()->journal = &j;
    copy.Get<Probe>()->label = label;
    Probe& copiedInner = *copy.GetTransform().Child(0)->Object().Get<Probe>();
    copiedInner.journal = &j;
    copiedInner.label = label + "/inner";
  };

  // A copy of a suspended object, on its own: it runs, and so does its copied child.
  SceneObject& free = world.Instantiate(original);
  adopt(free, "free");
  SceneObject& freeInner = free.GetTransform().Child(0)->Object();
  EXPECT_FALSE(free.SuspendedSelf());
  EXPECT_FALSE(free.SuspendedInHierarchy());
  EXPECT_FALSE(freeInner.SuspendedSelf());
  EXPECT_FALSE(freeInner.SuspendedInHierarchy());
  EXPECT_THAT(Steps(), ElementsAre("free.Start", "free/inner.Start", "free.FixedUpdate",
                                   "free/inner.FixedUpdate", "free.Update", "free/inner.Update",
                                   "free.LateUpdate", "free/inner.LateUpdate"));
  world.Destroy(free);
  Steps();

  // A copy under a suspended parent: suspended from before its components wake, so they
  // start but do not update, and hear OnResume with the parent.
  for (bool posed : {false, true}) {
    SCOPED_TRACE(posed ? "placed copy" : "plain copy");
    SceneObject& held = posed ? world.Instantiate(original, {1, 2, 3}, Quat(1, 0, 0, 0), &dormant)
                              : world.Instantiate(original, &dormant);
    adopt(held, "held");
    EXPECT_FALSE(held.SuspendedSelf());
    EXPECT_TRUE(held.SuspendedInHierarchy());
    EXPECT_TRUE(held.GetTransform().Child(0)->Object().SuspendedInHierarchy());
    EXPECT_THAT(Steps(), ElementsAre("held.Start", "held/inner.Start"));
    EXPECT_THAT(During([&] { dormant.SetSuspended(false); }),
                ElementsAre("held.OnResume", "held/inner.OnResume"));
    EXPECT_EQ(Steps(), (Journal{"held.FixedUpdate", "held/inner.FixedUpdate", "held.Update",
                                "held/inner.Update", "held.LateUpdate", "held/inner.LateUpdate"}));
    world.Destroy(held);
    Steps();
    dormant.SetSuspended(true);
  }
}

TEST_F(SuspensionTest, DestroyingASuspendedObjectDisablesAndDestroysWithoutResuming) {
  SceneObject& parent = world.CreateObject("p");
  SceneObject& child = world.CreateObject("c", &parent);
  AddPausable(parent, j, "p");
  Pausable& c = AddPausable(child, j, "c");
  c.StartRoutine([]() -> Routine {
    for (;;) co_await WaitNextFrame();
  }());
  Steps();
  parent.SetSuspended(true);
  world.Destroy(parent);
  EXPECT_THAT(Steps(), ElementsAre("c.OnDisable", "p.OnDisable", "c.OnDestroy", "p.OnDestroy"));
  EXPECT_EQ(world.ObjectCount(), 0u);
  EXPECT_EQ(world.Routines().Count(), 0u);
  EXPECT_THAT(Steps(), IsEmpty());

  // A component of a suspended object on its own, and one that started suspended.
  SceneObject& o = world.CreateObject("o");
  Pausable& started = AddPausable(o, j, "started");
  Steps();
  o.SetSuspended(true);
  Pausable& fresh = AddPausable(o, j, "fresh");
  EXPECT_THAT(Steps(), ElementsAre("fresh.Start"));
  world.Destroy(started);
  world.Destroy(fresh);
  EXPECT_THAT(Steps(), ElementsAre("started.OnDisable", "started.OnDestroy", "fresh.OnDisable",
                                   "fresh.OnDestroy"));
  EXPECT_THAT(During([&] { o.SetSuspended(false); }), IsEmpty());
}

}  // namespace
}  // namespace ql::test
