#include <gtest/gtest.h>

#include "game/runtime/event_delegate_manager.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"

namespace ql {
namespace {

struct Listener : Component {
  std::vector<std::string> heard;
  void OnEvent(const EventPayload& data) { heard.push_back(DescribePayload(data)); }
};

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
  EXPECT_EQ(l.heard.size(), 3u);
  EventManager::TriggerEvent("NobodyListens");  // quietly nothing
}

TEST_F(BusScene, ReloadedSceneHasAFreshBusAndOldListenersAreNotReached) {
  Listener& survivor = world.CreateObject("survivor").AddComponent<Listener>();
  world.KeepAcrossLoads(survivor.Object());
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
  EventManager::StopListening(Events::OnGameStarted, &l, &Listener::OnEvent);
  EXPECT_EQ(EventManager::Instance(), nullptr);
  EventManager::TriggerEvent(Events::OnGameStarted);  // no bus: nothing, no crash
}

TEST_F(BusScene, RaiseReachesTheAuthoredBindingsEvenWithoutListeners) {
  SceneObject& target = world.CreateObject("target");
  Counter& counter = target.AddComponent<Counter>();
  SceneObject& bindings = world.CreateObject("bindings");
  auto registry = std::make_unique<EventDelegateManager>();
  registry->events.push_back({"OnCrateDestroyed", Ref<SceneObject>(&target), "Count", {"crate"}});
  // A second registry's bindings land in the scene's first registry, in list order.
  bindings.AddComponent(std::move(registry), TypeRegistry::TypeOf<EventDelegateManager>());
  EventManager::TriggerEvent(Events::OnCrateDestroyed, Vec3(1, 2, 3));
  EXPECT_EQ(counter.calls, 1);
  EXPECT_EQ(counter.lastArgument, "crate");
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
  EventManager::TriggerEvent(Events::OnHostageKilled);
  EventManager::TriggerEvent(Events::OnHostageKilled);
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.heard.size(), 2u);
}

}  // namespace
}  // namespace ql
