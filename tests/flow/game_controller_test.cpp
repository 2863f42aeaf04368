/*
 * Checks how the game controller picks its nearest and look-at targets along the path, and how it
 * handles dead bots, freed hostages, level progress, cohort answers and scene loads. The fixture
 * opens a world with one straight level and plays level 7; tests then fill the controller's target
 * and bot lists by hand and either call TrackTargets directly or step the world so that the
 * controller's own repeating task runs. Results are read back from the controller, the
 * preferences, the event bus, the log and the analytics file. Target choice is also compared with
 * a simple reference calculation kept here.
 */
#include "game/flow/game_controller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>

#include "engine/core/log.h"
#include "engine/prefs/preferences_service.h"
#include "engine/spline/spline_path.h"
#include "game/enemies/bot.h"
#include "game/enemies/hostage.h"
#include "game/hero/hero.h"
#include "game/register_game_types.h"
#include "game/runtime/event_delegate_manager.h"
#include "game/runtime/events.h"
#include "game/runtime/kestrel_sdk.h"
#include "tests/flow/controller_world.h"

namespace ql {
namespace {
namespace fs = std::filesystem;

// A target with fixed answers: only targetable can be switched, and targeted counts the OnTargeted
// calls so that tests can tell a choice from a notification.
struct StubTarget : Component, ITarget {
  bool targetable = true;
  int targeted = 0;
  bool IsTargetable() const override { return targetable; }
  Vec3 Position() const override { return Object().GetTransform().Position(); }
  bool IsVisibilityCheckRequired() const override { return false; }
  Vec3 VisibilityCheckPosition() const override { return Position(); }
  float MinDistanceFromTarget() const override { return 10; }
  float StoppingDistanceFromTarget() const override { return 20; }
  bool IsStatic() const override { return false; }
  void OnTargeted() override { ++targeted; }
  void WhileMinDistanceReached() override {}
};

// A game scene with a bus, the hero at the start of a straight 1000-unit path, and the
// controller built from the start-up scene.
struct ControllerScene : test::ControllerWorld {
  int lastBotKilled = 0;

  // The path runs in depth from -500 to 500 and the hero stands at its start, so a target's
  // distance along the path divided by 1000 is its path fraction. The listener is added after
  // Play, so lastBotKilled counts only raises from then on.
  void SetUp() override {
    Open({0, 0, -500});
    // One level: a straight section 1000 units long.
    auto variant = std::make_shared<SectionVariant>();
    variant->bounds = {10, 10, 1000};
    variant->pathPoints = {{Vec3(0, 0, -500)}, {Vec3(0, 0, 500)}};
    auto level = std::make_shared<LevelObjectV2>();
    level->sections.push_back({variant, Vec3(0)});
    UseLevels({level});
    Play(7);
    EventManager::StartListening(Events::OnLastBotKilled,
                                 [this](const EventPayload&) { ++lastBotKilled; });
  }
  // Takes a position measured from the start of the path: depth 200 becomes world depth -300,
  // which is fraction 0.2. The target is appended to activeTargets directly, so the order of calls
  // is the list order that decides ties and the fallback.
  template <class T = StubTarget>
  T& AddTarget(const char* name, Vec3 at) {
    SceneObject& o = world->CreateObject(name);
    o.GetTransform().SetPosition(at - Vec3(0, 0, 500));  // the path starts at depth -500
    T& t = o.AddComponent<T>();
    controller->activeTargets.emplace_back(static_cast<ITarget*>(&t));
    return t;
  }
  void RunSeconds(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 100); ++i) world->Step(0.01f);
  }
};

// Both targets project to fraction 0.2, because the sideways offset of 5 does not count on a
// straight path. A later target has to be strictly nearer to take over, so the second one neither
// wins nor hears OnTargeted.
TEST_F(ControllerScene, EqualFractionsMakeTheEarlierTargetBothNearestAndLookAt) {
  StubTarget& first = AddTarget("first", {5, 0, 200});
  StubTarget& second = AddTarget("second", {-5, 0, 200});
  controller->TrackTargets();
  EXPECT_EQ(controller->NearestTarget(), &first);
  EXPECT_EQ(controller->LookAtTarget(), &first);
  EXPECT_EQ(second.targeted, 0);
}

TEST_F(ControllerScene, NoTargetableTargetLooksAtTheFirstAndAnEmptyListLeavesBothEmpty) {
  controller->TrackTargets();
  EXPECT_EQ(controller->NearestTarget(), nullptr);
  EXPECT_EQ(controller->LookAtTarget(), nullptr);
  // The far target is added first on purpose: with nothing targetable the look-at choice falls
  // back to the front of the list, while the nearest choice ignores targetability and still goes
  // by distance.
  StubTarget& far = AddTarget("far", {0, 0, 800});
  StubTarget& near = AddTarget("near", {0, 0, 100});
  far.targetable = near.targetable = false;
  controller->TrackTargets();
  EXPECT_EQ(controller->LookAtTarget(), &far);
  EXPECT_EQ(controller->NearestTarget(), &near);
  EXPECT_GE(far.targeted, 1) << "it became the look-at target while another was nearest";
}

// The two choices are independent: the nearest target is taken at fraction 0.1 even though it
// cannot be targeted, and the look-at target is the best targetable one, at 0.3.
TEST_F(ControllerScene, LookAtCandidateWinsOverANearerUntargetableTargetAndIsTargeted) {
  StubTarget& blocked = AddTarget("blocked", {0, 0, 100});
  StubTarget& bot = AddTarget("bot", {0, 0, 300});
  blocked.targetable = false;
  controller->TrackTargets();
  EXPECT_EQ(controller->NearestTarget(), &blocked);
  EXPECT_EQ(controller->LookAtTarget(), &bot);
  const int once = bot.targeted;
  controller->TrackTargets();
  EXPECT_GT(bot.targeted, once) << "repeats are allowed on every tick";
}

// The choice a tick must make, worked out the plain way: every target projected onto the
// whole path, the best so far replaced only by a strictly nearer one, and OnTargeted heard by
// each look-at candidate that was not the nearest target at that moment.
struct PlainChoice {
  ITarget* nearest = nullptr;
  ITarget* lookAt = nullptr;
  // Calls expected within a single tick; a target that is missing from the map should hear none.
  std::map<const ITarget*, int> targeted;
};
// Needs the nearest target from before the tick, since the first candidates are compared with it.
// Example with an untargetable target at 0.1, a targetable one at 0.3, the hero at 0 and no
// earlier nearest: the first becomes nearest; the second becomes look-at, is not the nearest and
// counts once; after the loop it still differs from the nearest and counts again, so it hears
// OnTargeted twice.
PlainChoice ChooseThePlainWay(const SplinePath& spline, const Vec3& hero,
                              const std::vector<Ref<ITarget>>& targets, ITarget* nearestBefore) {
  PlainChoice c;
  const double heroFraction = spline.Project(hero);
  ITarget* nearestSoFar = nearestBefore;
  // The front of the list stands in for both results until a target beats it; an empty list leaves
  // both null.
  ITarget* fallback = targets.empty() ? nullptr : targets.front().Get();
  c.nearest = c.lookAt = fallback;
  double bestLook = std::numeric_limits<double>::infinity(), bestNear = bestLook;
  for (const Ref<ITarget>& ref : targets) {
    ITarget* t = ref.Get();
    const double d = std::abs(spline.Project(t->Position()) - heroFraction);
    // This test runs before the nearest target is updated. A target that takes both roles at once
    // is therefore still compared with the previous nearest and is counted; swapping the two
    // blocks would lose that call.
    if (bestLook > d && t->IsTargetable()) {
      if (t != nearestSoFar) ++c.targeted[t];
      c.lookAt = t;
      bestLook = d;
    }
    if (bestNear > d) {
      nearestSoFar = c.nearest = t;
      bestNear = d;
    }
  }
  // One more call at the end of the tick when the final look-at target is not the nearest, on top
  // of any counted in the loop.
  if (c.lookAt && c.lookAt != c.nearest) ++c.targeted[c.lookAt];
  return c;
}

TEST_F(ControllerScene, TargetsLeftUnprojectedNeverChangeWhatATickChooses) {
  // Targets along the path and off it, some drifting, some standing, some never targetable,
  // while the hero walks the path and back: each tick chooses as if every target had been
  // projected onto the whole path.
  world->Step(0.01f);  // the hero starts, and makes the path even along its length
  SplinePath* spline = controller->PathSpline();
  ASSERT_NE(spline, nullptr);
  ASSERT_TRUE(spline->UniformSampling());
  std::vector<StubTarget*> stubs;
  for (int i = 0; i < 60; ++i) {
    // Spreads the targets sideways over -30 to 30 with no offset used twice, since 37 and 61 share
    // no factor: index 0 gives -30, 1 gives 7, 2 gives -17. Depths go up in steps of 15, from 0 to
    // 885.
    const float side = static_cast<float>((i * 37) % 61 - 30);
    StubTarget& t = AddTarget(("t" + std::to_string(i)).c_str(),
                              {side, static_cast<float>(i % 4), 15.0f * static_cast<float>(i)});
    t.targetable = i % 5 != 2;
    stubs.push_back(&t);
  }
  Transform& hero = controller->Player()->Object().GetTransform();
  std::map<const ITarget*, int> heard;
  for (int tick = 0; tick < 240; ++tick) {
    SCOPED_TRACE(tick);
    // Rises to 160 at tick 160 and then falls to 81 at tick 239, so the hero goes from depth -500
    // up to 460 and back to -14. The world is not stepped inside the loop, so TrackTargets runs
    // exactly once per round.
    const float walked = static_cast<float>(tick < 160 ? tick : 320 - tick);
    hero.SetPosition({std::sin(0.1f * walked) * 8, 0, -500 + 6.0f * walked});
    for (std::size_t i = 0; i < stubs.size(); ++i) {
      if (i % 3 == 0) continue;  // stands still
      Transform& t = stubs[i]->Object().GetTransform();
      // Ranges from -4 to 4 and adds up to zero over nine ticks, so a drifting target keeps
      // changing its distance but stays around its starting place.
      const float step = static_cast<float>((i * 7 + static_cast<std::size_t>(tick)) % 9) - 4;
      t.SetPosition(t.Position() + Vec3(0.3f * step, 0, (i % 2 ? 1.5f : -1.0f) * step));
    }
    // Must be worked out before TrackTargets, which replaces the nearest target that this
    // calculation starts from.
    const PlainChoice expected = ChooseThePlainWay(
        *spline, hero.Position(), controller->activeTargets, controller->NearestTarget());
    // The counters keep growing over the whole test, so the count before the call is kept and only
    // the difference is compared.
    for (StubTarget* t : stubs) heard[t] = t->targeted;
    controller->TrackTargets();
    EXPECT_EQ(controller->NearestTarget(), expected.nearest);
    EXPECT_EQ(controller->LookAtTarget(), expected.lookAt);
    for (StubTarget* t : stubs) {
      const auto it = expected.targeted.find(t);
      EXPECT_EQ(t->targeted - heard[t], it == expected.targeted.end() ? 0 : it->second)
          << t->Object().Name();
    }
  }
}

// The scene has no bots, so the condition holds from the start. About ten raises in one second
// means a tick roughly every 0.1 seconds, with one either way for where the second begins.
TEST_F(ControllerScene, LastBotKilledIsRaisedOnEveryTickWhileNoBotIsLeft) {
  RunSeconds(1.0f);
  EXPECT_NEAR(lastBotKilled, 10, 1);
}

TEST_F(ControllerScene, WhilePausedTheLookAtTargetFallsBackToTheNearestBeyondTheLimit) {
  struct Case {
    bool hostageNearest;
    float gap;
    bool replaced;
  };
  // The gap is the depth between the nearest target, at 5, and the look-at target. For an ordinary
  // nearest target the limit lies between 14 and 16; for a hostage 16 is still kept and 101 is
  // not, so a hostage allows a much wider gap.
  const Case cases[] = {
      {false, 16, true}, {false, 14, false}, {true, 16, false}, {true, 101, true}};
  for (const Case& c : cases) {
    // Drops the targets of the previous case, which would otherwise still be candidates.
    controller->activeTargets.clear();
    ITarget* nearest = nullptr;
    if (c.hostageNearest) {
      Hostage& h = AddTarget<Hostage>("hostage", {0, 0, 5});
      // The nearest target is made untargetable in both branches, so the normal choice is lookAt
      // and only the pause rule can put the nearest one in its place.
      h.isTargetable = false;
      nearest = &h;
    } else {
      StubTarget& s = AddTarget("nearer", {0, 0, 5});
      s.targetable = false;
      nearest = &s;
    }
    StubTarget& lookAt = AddTarget("lookAt", {0, 0, 5 + c.gap});
    // The state change is handed straight to the controller, so the hero itself does not have to
    // go through a pause.
    controller->OnHeroStateChanged(HeroState::ToPause, HeroState::Pause);
    controller->TrackTargets();
    EXPECT_EQ(controller->NearestTarget(), nearest);
    EXPECT_EQ(controller->LookAtTarget(), c.replaced ? nearest : static_cast<ITarget*>(&lookAt))
        << "hostage " << c.hostageNearest << " gap " << c.gap;
  }
}

// The bot lies 100 units along the path and the other target 500, so the bot is chosen first. Its
// death while in the frost state empties both choices at once, and the next TrackTargets finds the
// remaining target.
TEST_F(ControllerScene, ShatteringFrozenBotClearsBothTargetsUntilTheNextTick) {
  SceneObject& botObject = world->CreateObject("bot");
  botObject.GetTransform().SetPosition({0, 0, -400});
  Bot& bot = botObject.AddComponent<Bot>();
  controller->activeBots.emplace_back(&botObject);
  controller->activeTargets.emplace_back(static_cast<ITarget*>(&bot));
  StubTarget& other = AddTarget("other", {0, 0, 500});
  controller->TrackTargets();
  ASSERT_EQ(controller->LookAtTarget(), &bot);
  bot.SetBotState(BotState::HitWithFrostArrow);
  EventManager::TriggerEvent(Events::OnBotDead, &botObject);
  EXPECT_EQ(controller->NearestTarget(), nullptr);
  EXPECT_EQ(controller->LookAtTarget(), nullptr);
  controller->TrackTargets();
  EXPECT_EQ(controller->LookAtTarget(), &other);
  EventManager::TriggerEvent(Events::OnBotDead, &botObject);  // a second report changes nothing
  EXPECT_EQ(controller->activeTargets.size(), 1u);
}

// The counterpart of the frost case: the bot leaves the list straight away, but NearestTarget goes
// on returning it until targets are tracked again. Code that reads the choice between ticks can
// therefore meet a dead bot.
TEST_F(ControllerScene, OrdinaryDeadBotLeavesTheTargetsButKeepsTheCurrentChoice) {
  SceneObject& botObject = world->CreateObject("bot");
  Bot& bot = botObject.AddComponent<Bot>();
  controller->activeBots.emplace_back(&botObject);
  controller->activeTargets.emplace_back(static_cast<ITarget*>(&bot));
  controller->TrackTargets();
  bot.SetBotState(BotState::Dead);
  EventManager::TriggerEvent(Events::OnBotDead, &botObject);
  EXPECT_TRUE(controller->activeTargets.empty());
  EXPECT_EQ(controller->NearestTarget(), &bot);
}

TEST_F(ControllerScene, WinLossAndSkipAtLevelSeven) {
  ASSERT_EQ(controller->CurrentLevelNumber(), 7);
  std::vector<bool> completed;
  controller->OnGameCompleted.Add([&](bool success) { completed.push_back(success); });
  // A loss notifies listeners but leaves the stored level at 7; the win that follows stores 8.
  controller->GameComplete(false);
  EXPECT_EQ(Prefs().GetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER), 7);
  controller->GameComplete(true);
  EXPECT_EQ(Prefs().GetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER), 8);
  EXPECT_EQ(completed, (std::vector<bool>{false, true}));
  // Saved at once: a fresh store on the same folder reads it back.
  EXPECT_EQ(PreferencesStore(dir).GetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER), 8);

  // Back to level 7, so that a skip moving on by one level ends at 8.
  controller->SetCurrentLevelNumber(7);
  controller->GameSkipped();
  EXPECT_EQ(Prefs().GetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER), 8);
  EXPECT_EQ(completed.size(), 2u) << "a skip notifies nobody";
}

TEST_F(ControllerScene, CohortAnswersComeFromTheCacheUntilCleared) {
  publisher->Settings().cohort = "CounterABv1point6";
  // Starts from an empty cache, so an answer given earlier cannot decide the first check.
  controller->ClearCoHortDict();
  EXPECT_TRUE(controller->IsCoHortActive(GameConstants::CoHorts::CounterABv1point6));
  publisher->Settings().cohort = "Control";
  // The publisher now says Control, yet the cached true for CounterABv1point6 stands. Answers are
  // kept per cohort, so until the cache is cleared two cohorts can both count as active.
  EXPECT_TRUE(controller->IsCoHortActive(GameConstants::CoHorts::CounterABv1point6));
  EXPECT_TRUE(controller->IsCoHortActive(GameConstants::CoHorts::Control))
      << "never asked before: asked afresh";
  controller->ClearCoHortDict();
  EXPECT_FALSE(controller->IsCoHortActive(GameConstants::CoHorts::CounterABv1point6));
  publisher->Settings().cohort = "";
  controller->ClearCoHortDict();
  EXPECT_FALSE(controller->IsCoHortActive(GameConstants::CoHorts::Control))
      << "an empty cohort never matches";
}

TEST_F(ControllerScene, LoadingTheDebugSceneStopsTheTaskAndBuildsNothing) {
  world->LoadSceneNow(2);
  // Taken after the load, so raises made before the scene changed are not counted.
  const int before = lastBotKilled;
  RunSeconds(1.0f);
  EXPECT_EQ(lastBotKilled, before);
  EXPECT_EQ(world->FindByName("AutoGeneratedPath"), nullptr);
  EXPECT_NE(GameController::Instance(), nullptr) << "the controller survives every load";
}

TEST_F(ControllerScene, ControllerReadsTheSwitchesAndTheSettersPersistThem) {
  controller->SetCanPlaySound(false);
  controller->SetCanPlayHaptik(false);
  // The default of 1 is what a missing key would return, so reading 0 proves that the setter
  // really wrote the value.
  EXPECT_EQ(Prefs().GetInt(HalvikConstants::KEY_CAN_PLAY_SOUND, 1), 0);
  EXPECT_EQ(Prefs().GetInt(HalvikConstants::KEY_CAN_PLAY_HAPTIC, 1), 0);
  EXPECT_FALSE(controller->CanPlaySound());
}

// A game scene that holds a second controller: the copy destroys itself, builds nothing,
// reports nothing and leaves no listener behind.
TEST_F(ControllerScene, ASecondControllerInTheSceneNeverGoesLive) {
  // The extra controller comes with the scene, so it appears on the next load, when the first
  // controller is already live.
  SetGameScene([](World& w) {
    SceneObject& hero = w.CreateObject("Hero");
    hero.SetTag("Player");
    hero.AddComponent<Hero>();
    w.CreateObject("GameController copy").AddComponent<GameController>();
  });
  // Counts the lines of the analytics file that mention level_start; a file that cannot be opened
  // counts as zero.
  const auto levelStarts = [&] {
    std::ifstream in(dir / "analytics.jsonl");
    int count = 0;
    for (std::string line; std::getline(in, line);)
      count += line.find("level_start") != std::string::npos;
    return count;
  };
  // The fixture has already played a level, so the test compares against this count and does not
  // expect an absolute number.
  const int before = levelStarts();
  world->LoadSceneNow(1);
  world->Step(0.01f);
  EXPECT_EQ(levelStarts(), before + 1) << "one level start per load";
  // One frame has passed since the load, and by then the copy has to be gone from the world.
  EXPECT_EQ(world->FindAll<GameController>().size(), 1u);
  EXPECT_EQ(world->FindAllWithTag("Player").size(), 1u);
  int paths = 0;
  for (SceneObject* root : world->Roots()) paths += root->Name() == "AutoGeneratedPath";
  EXPECT_EQ(paths, 1) << "one level built";
  // The copy is gone; a raise must reach only the live controller (ASan sees the rest).
  SceneObject& botObject = world->CreateObject("bot");
  controller->activeBots.emplace_back(&botObject);
  EventManager::TriggerEvent(Events::OnBotDead, &botObject);
  EXPECT_TRUE(controller->activeBots.empty());
}

// A stored level out of 1..1,000,000 is damaged: a warning, level 1, the other keys kept.
TEST_F(ControllerScene, AStoredLevelOutOfRangePlaysLevelOne) {
  // Zero is just below the range and 2147483647 is the largest 32-bit value. The last,
  // 1099511627776, does not fit in 32 bits and would turn into 0 if cut down, so the warning has
  // to carry the full 64-bit number.
  for (const std::int64_t stored :
       {std::int64_t{0}, std::int64_t{-5}, std::int64_t{2147483647}, std::int64_t{1} << 40}) {
    Prefs().SetInt(GameConstants::ZONING_BOT_INDEX, 0);
    // A new capture for each value, so the expected single warning belongs to this load alone.
    LogCapture log;
    Prefs().SetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, stored);
    world->LoadSceneNow(1);
    EXPECT_EQ(controller->CurrentLevelNumber(), 1) << stored;
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "holds " + std::to_string(stored) + ", outside 1..1000000; using 1"),
              1)
        << stored;
  }
}

// At the top of the range both a win and a skip must leave the number where it is; one more would
// be a level that the next load treats as damaged.
TEST_F(ControllerScene, WinningTheLastLevelNumberKeepsItInsteadOfOverflowing) {
  Play(GameConstants::MaxLevelNumber);
  ASSERT_EQ(controller->CurrentLevelNumber(), GameConstants::MaxLevelNumber);
  controller->GameComplete(true);
  EXPECT_EQ(Prefs().GetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER),
            GameConstants::MaxLevelNumber);
  controller->GameSkipped();
  EXPECT_EQ(controller->CurrentLevelNumber(), GameConstants::MaxLevelNumber);
}

// Raisers pass their own pointer types; the controller understands every one of them.
TEST_F(ControllerScene, DeadBotsAndFreedHostagesAreUnderstoodWhateverPointerTheRaiserPasses) {
  using Raise = std::function<void(SceneObject&)>;
  // The rows lead to the same bot and differ only in the pointer type given to the event. The
  // casts matter because the payload check goes by type, as the warning at the end of this test
  // shows.
  const std::pair<const char*, Raise> botRaisers[] = {
      {"object", [](SceneObject& o) { EventManager::TriggerEvent(Events::OnBotDead, &o); }},
      {"Bot*", [](SceneObject& o) { EventManager::TriggerEvent(Events::OnBotDead, o.Get<Bot>()); }},
      {"const Bot*",
       [](SceneObject& o) {
         EventManager::TriggerEvent(Events::OnBotDead, static_cast<const Bot*>(o.Get<Bot>()));
       }},
      {"Component*",
       [](SceneObject& o) {
         EventManager::TriggerEvent(Events::OnBotDead, static_cast<Component*>(o.Get<Bot>()));
       }},
  };
  // Each round adds a new bot to both lists, and the checks that they are empty again also give
  // the next round a clean start.
  for (const auto& [name, raise] : botRaisers) {
    SceneObject& botObject = world->CreateObject("bot");
    Bot& bot = botObject.AddComponent<Bot>();
    controller->activeBots.emplace_back(&botObject);
    controller->activeTargets.emplace_back(static_cast<ITarget*>(&bot));
    raise(botObject);
    EXPECT_TRUE(controller->activeBots.empty()) << name;
    EXPECT_TRUE(controller->activeTargets.empty()) << name;
  }
  const std::pair<const char*, Raise> hostageRaisers[] = {
      {"Hostage*",
       [](SceneObject& o) {
         EventManager::TriggerEvent(Events::OnHostageFreed, o.Get<Hostage>());
       }},
      {"const Hostage*",
       [](SceneObject& o) {
         EventManager::TriggerEvent(Events::OnHostageFreed,
                                    static_cast<const Hostage*>(o.Get<Hostage>()));
       }},
      {"Component*",
       [](SceneObject& o) {
         EventManager::TriggerEvent(Events::OnHostageFreed,
                                    static_cast<Component*>(o.Get<Hostage>()));
       }},
  };
  for (const auto& [name, raise] : hostageRaisers) {
    // A hostage is listed only among the targets, so there is no bot list to check here.
    Hostage& hostage = AddTarget<Hostage>("hostage", {0, 0, 5});
    raise(hostage.Object());
    EXPECT_TRUE(controller->activeTargets.empty()) << name;
  }
  LogCapture log;
  // A payload that is no pointer at all must end in one warning that names the event.
  EventManager::TriggerEvent(Events::OnBotDead, 42);
  EXPECT_EQ(log.Count(LogLevel::Warning, "The payload of \"OnBotDead\" is of type"), 1);
}

}  // namespace
}  // namespace ql
