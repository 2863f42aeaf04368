// The arrow manager: one current kind with its bow model shown, pools made once per kind,
// the change effect on every load but the first, and the popup of a new kind.
#include "game/hero/arrow_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/hero/new_arrow_ui_handler.h"
#include "tests/hero/arrow_world.h"

namespace ql::test {
namespace {

// Builds a bow with one entry per requested kind, lets the manager load its starting kind as the
// bow is switched on, then checks what later loads change. The tests watch from outside: which bow
// models are active, how many pooled arrows exist, which effects were spawned and how often the
// switch callback ran. MakeManager has to come first in a bow test, since it fills the model map
// and attaches the counter. Effects arrive in game time, so a test moves the clock before reading
// them.
struct ArrowKinds : ArrowWorld {
  SceneObject* bowObject = nullptr;
  std::map<Arrow::Type, SceneObject*> bowModels;
  int switched = 0;

  // A bow carrying an arrow manager with an entry for each kind, the first made current.
  ArrowManager& MakeManager(std::vector<Arrow::Type> kinds, Arrow::Type toLoad) {
    bowObject = &world->CreateObject("Bow");
    bowObject->GetTransform().SetPosition({10, 20, 30});
    bowObject->SetActive(false);  // fields first, then creation
    ArrowManager& manager = bowObject->AddComponent<ArrowManager>();
    manager.arrowToLoad = toLoad;
    for (Arrow::Type kind : kinds) {
      ArrowManager::ArrowDetails details;
      details.arrow = ArrowTemplate(kind).Get<Arrow>();
      details.displayArrow =
          &world->CreateObject(std::string("Nocked") + EnumName(kind), bowObject);
      SceneObject& model = world->CreateObject(std::string("BowModel") + EnumName(kind), bowObject);
      // A repeated kind overwrites its map entry, so the map keeps the last model made; the
      // earlier one is reachable through arrowPairs.
      bowModels[kind] = &model;
      details.bowArrowParent = &model;
      details.arrowReleaseParticle = &EffectTemplate(std::string("Release") + EnumName(kind));
      manager.arrowPairs.push_back(details);
    }
    bowObject->SetActive(true);
    // Attached after the bow is activated, so the load done at creation cannot be counted and one
    // later LoadArrow reads as 1.
    manager.onArrowSwitched.Add([this] { ++switched; });
    return manager;
  }
  std::vector<Arrow::Type> Shown() const {
    std::vector<Arrow::Type> out;
    for (const auto& [kind, model] : bowModels)
      if (model->ActiveSelf()) out.push_back(kind);
    return out;
  }
  // Free and busy arrows are added, so an arrow in flight does not lower the count. A missing pool
  // gives 0 just like an empty one, which is why absence is checked with PoolExists.
  std::size_t PoolSize(Arrow::Type kind) const {
    const PoolManager::Pool* pool = pools->FindPool(ArrowPoolKey(kind));
    return pool ? pool->m_FreeInstances.size() + pool->m_BusyInstances.size() : 0;
  }
};

TEST_F(ArrowKinds, CreationShowsOnlyTheKindToLoadMakesItsPoolAndPlaysNoChangeEffect) {
  ArrowManager& manager = MakeManager(
      {Arrow::Type::Default, Arrow::Type::Frost, Arrow::Type::Explosive}, Arrow::Type::Frost);
  EXPECT_EQ(manager.CurrentArrowType(), Arrow::Type::Frost);
  EXPECT_EQ(manager.GetArrow()->ArrowType(), Arrow::Type::Frost);
  EXPECT_EQ(manager.BowArrowParent(), bowModels[Arrow::Type::Frost]);
  EXPECT_EQ(manager.DisplayArrow()->Name(), "NockedFrost");
  EXPECT_EQ(manager.ArrowReleaseParticle()->Name(), "ReleaseFrost");
  EXPECT_EQ(Shown(), std::vector<Arrow::Type>{Arrow::Type::Frost});
  EXPECT_EQ(PoolSize(Arrow::Type::Frost), 10u);
  EXPECT_FALSE(pools->PoolExists(ArrowPoolKey(Arrow::Type::Default)));
  // A full second is well past the delay of about 0.3 seconds that a later switch shows, so a
  // wrongly scheduled effect would have appeared by now.
  GameSeconds(1);
  EXPECT_TRUE(effects.empty());
}

TEST_F(ArrowKinds, SwitchingShowsTheNewBowPlaysTheChangeEffectLaterAndTellsTheBow) {
  ArrowManager& manager =
      MakeManager({Arrow::Type::Default, Arrow::Type::Combo1}, Arrow::Type::Default);
  manager.LoadArrow(Arrow::Type::Combo1);
  EXPECT_EQ(Shown(), std::vector<Arrow::Type>{Arrow::Type::Combo1});
  EXPECT_EQ(switched, 1);
  EXPECT_EQ(PoolSize(Arrow::Type::Combo1), 15u);  // a combo shot takes three arrows
  EXPECT_EQ(PoolSize(Arrow::Type::Default), 10u);
  // The two waits bracket the delay: nothing after 0.28 game seconds, one effect after about 0.32.
  GameSeconds(0.28f);
  EXPECT_TRUE(effects.empty());
  GameSeconds(0.04f);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].name, "BowAndArrowChanged");
  // The bow stands at (10, 20, 30), so the effect belongs 1 unit above it and 2.5 further along z.
  EXPECT_NEAR(glm::distance(effects[0].position, Vec3(10, 21, 32.5f)), 0, 1e-4f);
}

TEST_F(ArrowKinds, LoadingTheCurrentKindAgainReplaysTheEffectAndKeepsTheOnePool) {
  ArrowManager& manager =
      MakeManager({Arrow::Type::Default, Arrow::Type::Frost}, Arrow::Type::Default);
  LogCapture log;
  manager.LoadArrow(Arrow::Type::Default);
  EXPECT_EQ(Shown(), std::vector<Arrow::Type>{Arrow::Type::Default});
  EXPECT_EQ(switched, 1);
  GameSeconds(0.35f);
  EXPECT_EQ(effects.size(), 1u);
  EXPECT_EQ(PoolSize(Arrow::Type::Default), 10u);
  // Pooled arrows hang under the pool object, so a second pool for the same kind would show here
  // as 20 children.
  EXPECT_EQ(pools->Object().GetTransform().ChildCount(), 10);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(ArrowKinds, ALaterEntryOfTheSameKindReplacesTheEarlierOne) {
  ArrowManager& manager =
      MakeManager({Arrow::Type::Default, Arrow::Type::Default}, Arrow::Type::Default);
  EXPECT_EQ(manager.BowArrowParent(), bowModels[Arrow::Type::Default]);  // the second made
  EXPECT_EQ(manager.GetArrow(), manager.arrowPairs[1].arrow.Get());
  EXPECT_FALSE(manager.arrowPairs[0].bowArrowParent->ActiveSelf());
}

TEST_F(ArrowKinds, AKindWithoutAnEntryIsReportedAndTheCurrentOneStays) {
  ArrowManager& manager = MakeManager({Arrow::Type::Default}, Arrow::Type::Default);
  LogCapture log;
  manager.LoadArrow(Arrow::Type::Explosive);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no arrowPairs entry for the arrow type Explosive"));
  EXPECT_EQ(manager.CurrentArrowType(), Arrow::Type::Default);
  EXPECT_EQ(Shown(), std::vector<Arrow::Type>{Arrow::Type::Default});
  // A failed load must stop before the callback, or listeners would react to a switch that did not
  // happen.
  EXPECT_EQ(switched, 0);
}

TEST_F(ArrowKinds, AuthoredBindingsSwitchByTheKindsName) {
  MakeManager({Arrow::Type::Default, Arrow::Type::Explosive}, Arrow::Type::Default);
  EXPECT_TRUE(bowObject->SendCall("SwitchAndLoadArrow", {"Explosive"}));
  EXPECT_EQ(Shown(), std::vector<Arrow::Type>{Arrow::Type::Explosive});
  LogCapture log;
  // This name matches no kind, so the call logs an error and leaves the explosive bow showing.
  bowObject->SendCall("SwitchAndLoadArrow", {"Fire"});
  EXPECT_TRUE(log.Contains(LogLevel::Error, "SwitchAndLoadArrow needs one arrow type name"));
  EXPECT_EQ(Shown(), std::vector<Arrow::Type>{Arrow::Type::Explosive});
}

TEST_F(ArrowKinds, TheNewArrowPopupStartsHiddenAndToggles) {
  SceneObject& panel = world->CreateObject("NewArrow");
  panel.SetActive(false);
  SceneObject& popup = world->CreateObject("Popup", &panel);
  panel.AddComponent<NewArrowUIHandler>().popup = &popup;
  panel.SetActive(true);
  // ActiveSelf reads the popup's own flag, so it is false because activating the panel hid it, not
  // because of the parent's state.
  EXPECT_FALSE(popup.ActiveSelf());
  panel.SendCall("TogglePopup");
  EXPECT_TRUE(popup.ActiveSelf());
  panel.SendCall("TogglePopup");
  EXPECT_FALSE(popup.ActiveSelf());
}

}  // namespace
}  // namespace ql::test
