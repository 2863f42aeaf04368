/*
 * Drives the event bus from both receiving sides: listeners registered in code, and bindings held
 * as data that call a named operation on a target object. The BusScene fixture loads a scene
 * holding the bus and a binding registry; a test then registers receivers, raises an event by name
 * and looks at what was recorded. The bus belongs to the loaded scene, so a load replaces or
 * removes it and earlier registrations go with it. Delayed bindings need World::Step to move game
 * time on before they call.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/runtime/event_delegate_manager.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"

namespace ql {
namespace {

struct Listener : Component {
  std::vector<std::string> heard;
  void OnEvent(const EventPayload& data) { heard.push_back(DescribePayload(data)); }
};

// Plays the target of a binding. It answers false for an operation other than Count, and a call
// without arguments clears lastArgument, so a value from an earlier call can't linger.
struct Counter : Component {
  int calls = 0;
  std::string lastArgument;
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>& arguments) override {
    if (operation != "Count") return false;
    ++calls;
    lastArgument = arguments.empty() ? "" : arguments[0];
    return true;
  }
};

struct BusScene : ::testing::Test {
  World world;
  void SetUp() override {
    // The builder runs again at a later load, so loading scene 1 a second time gives a new bus.
    world.SetSceneBuilder([](World& w, int) {
      SceneObject& bus = w.CreateObject("Bus");
      bus.AddComponent<EventManager>();
      bus.AddComponent<EventDelegateManager>();
    });
    world.LoadSceneNow(1);
  }
};

TEST_F(BusScene, ListenerAddedTwiceIsCalledTwiceAndStopListeningRemovesOne) {
  Listener& l = world.CreateObject("l").AddComponent<Listener>();
  EventManager::StartListening(Events::OnGameOver, &l, &Listener::OnEvent);
  EventManager::StartListening(Events::OnGameOver, &l, &Listener::OnEvent);
  EventManager::TriggerEvent(Events::OnGameOver, true);
  EXPECT_EQ(l.heard, (std::vector<std::string>{"true", "true"}));
  EventManager::StopListening(Events::OnGameOver, &l, &Listener::OnEvent);
  EventManager::TriggerEvent(Events::OnGameOver, false);
  // Two calls from the first raise plus one from the registration that is left.
  EXPECT_EQ(l.heard.size(), 3u);
  EventManager::TriggerEvent("NobodyListens");  // quietly nothing
}

TEST_F(BusScene, ReloadedSceneHasAFreshBusAndOldListenersAreNotReached) {
  Listener& survivor = world.CreateObject("survivor").AddComponent<Listener>();
  world.KeepAcrossLoads(survivor.Object());
  // This registration sits on the first scene's bus. The listener outlives the load, the
  // registration does not.
  EventManager::StartListening(Events::OnBotDead, &survivor, &Listener::OnEvent);
  world.LoadSceneNow(1);
  EventManager::TriggerEvent(Events::OnBotDead);
  EXPECT_TRUE(survivor.heard.empty());
}

TEST_F(BusScene, StopListeningAfterTheBusIsGoneReturnsQuietly) {
  Listener& l = world.CreateObject("l").AddComponent<Listener>();
  world.KeepAcrossLoads(l.Object());
  EventManager::StartListening(Events::OnGameStarted, &l, &Listener::OnEvent);
  world.SetSceneBuilder([](World&, int) {});  // the next scene has no bus
  world.LoadSceneNow(2);
  // The load has taken the bus away, so this call and the raise below both meet a null instance.
  EventManager::StopListening(Events::OnGameStarted, &l, &Listener::OnEvent);
  EXPECT_EQ(EventManager::Instance(), nullptr);
  EventManager::TriggerEvent(Events::OnGameStarted);  // no bus: nothing, no crash
}

TEST_F(BusScene, RaiseReachesTheAuthoredBindingsEvenWithoutListeners) {
  SceneObject& target = world.CreateObject("target");
  Counter& counter = target.AddComponent<Counter>();
  SceneObject& bindings = world.CreateObject("bindings");
  auto registry = std::make_unique<EventDelegateManager>();
  // The binding is in the list before the component joins the object, so it is there when the
  // registry comes alive.
  registry->events.push_back({"OnCrateDestroyed", Ref<SceneObject>(&target), "Count", {"crate"}});
  // A second registry's bindings land in the scene's first registry, in list order.
  bindings.AddComponent(std::move(registry), TypeRegistry::TypeOf<EventDelegateManager>());
  EventManager::TriggerEvent(Events::OnCrateDestroyed, Vec3(1, 2, 3));
  EXPECT_EQ(counter.calls, 1);
  EXPECT_EQ(counter.lastArgument, "crate");
}

// A registry for the test's own bindings, enabled once they are in place.
EventDelegateManager& Bindings(World& world, std::vector<EventBinding> events) {
  SceneObject& object = world.CreateObject("bindings");
  // On an active object the registry would be enabled while its list is still empty. Inactive
  // first, then filled, then switched on, it starts with its bindings in place.
  object.SetActive(false);
  EventDelegateManager& registry = object.AddComponent<EventDelegateManager>();
  registry.events = std::move(events);
  object.SetActive(true);
  return registry;
}

struct PayloadCase {
  const char* name;
  EventPayload payload;
  bool answers;
};

struct BindingPayload : BusScene, ::testing::WithParamInterface<PayloadCase> {};

TEST_P(BindingPayload, OnlyTheAuthoredPayloadCounts) {
  SceneObject& target = world.CreateObject("target");
  Counter& counter = target.AddComponent<Counter>();
  EventBinding binding{"OnSomething", Ref<SceneObject>(&target), "Count", {}};
  // The filter is text, yet it accepts the bool true as well as the string "true". The integer 1
  // and an empty payload do not pass.
  binding.payload = "true";
  Bindings(world, {binding});
  EventManager::TriggerEvent("OnSomething", GetParam().payload);
  EXPECT_EQ(counter.calls, GetParam().answers ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, BindingPayload,
    ::testing::Values(PayloadCase{"BoolTrue", EventPayload(true), true},
                      PayloadCase{"BoolFalse", EventPayload(false), false},
                      PayloadCase{"Text", EventPayload(std::string("true")), true},
                      PayloadCase{"None", EventPayload(), false},
                      PayloadCase{"Integer", EventPayload(1), false}),
    [](const ::testing::TestParamInfo<PayloadCase>& info) { return std::string(info.param.name); });

TEST_F(BusScene, ADelayedBindingCallsAfterItsDelayOfGameTimeAndAnUnfilteredOneAtOnce) {
  SceneObject& target = world.CreateObject("target");
  Counter& counter = target.AddComponent<Counter>();
  EventBinding later{"OnGameOver", Ref<SceneObject>(&target), "Count", {"later"}};
  later.delay = 1;
  EventBinding now{"OnGameOver", Ref<SceneObject>(&target), "Count", {"now"}};
  Bindings(world, {later, now});
  world.Time().SetTimeScale(0.5f);  // slow motion stretches the wait
  EventManager::TriggerEvent(Events::OnGameOver, false);
  EXPECT_EQ(counter.calls, 1);
  EXPECT_EQ(counter.lastArgument, "now");
  for (int i = 0; i < 110; ++i) world.Step(1.0f / 60);  // 0.92 s of game time
  EXPECT_EQ(counter.calls, 1) << "not before a second of game time";
  // 130 steps in all, each worth 1/120 s at half speed, make about 1.08 s, just past the delay.
  for (int i = 0; i < 20; ++i) world.Step(1.0f / 60);
  EXPECT_EQ(counter.calls, 2);
  EXPECT_EQ(counter.lastArgument, "later");
}

TEST_F(BusScene, ADelayedBindingWhoseTargetIsGoneMeanwhileOnlyWarns) {
  SceneObject& target = world.CreateObject("target");
  target.AddComponent<Counter>();
  EventBinding later{"OnGameOver", Ref<SceneObject>(&target), "Count", {}};
  later.delay = 0.1f;
  Bindings(world, {later});
  EventManager::TriggerEvent(Events::OnGameOver, true);
  // The target goes away between the raise and the call. Twelve steps cover 0.2 s, twice the
  // delay, so the call comes due and finds its target missing.
  world.Destroy(target);
  LogCapture log;
  for (int i = 0; i < 12; ++i) world.Step(1.0f / 60);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Event binding for \"OnGameOver\" has no target"));
}

TEST_F(BusScene, ListenerStoppingDuringARaiseStillLetsTheOthersHearIt) {
  struct SelfRemoving : Component {
    int calls = 0;
    void OnEvent(const EventPayload&) {
      ++calls;
      EventManager::StopListening(Events::OnHostageKilled, this, &SelfRemoving::OnEvent);
    }
  };
  SelfRemoving& a = world.CreateObject("a").AddComponent<SelfRemoving>();
  Listener& b = world.CreateObject("b").AddComponent<Listener>();
  EventManager::StartListening(Events::OnHostageKilled, &a, &SelfRemoving::OnEvent);
  EventManager::StartListening(Events::OnHostageKilled, &b, &Listener::OnEvent);
  // The first listener removes itself while the raise is under way; a walk over the live list
  // could then skip the second. The next raise reaches the second alone, hence 1 call against 2.
  EventManager::TriggerEvent(Events::OnHostageKilled);
  EventManager::TriggerEvent(Events::OnHostageKilled);
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.heard.size(), 2u);
}

}  // namespace
}  // namespace ql
