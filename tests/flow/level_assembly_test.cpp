/*
 * Builds whole levels through the controller and checks what stands in the world afterwards:
 * sections, path points, water, bots, hostages and the look of ordinary bots. A test hands over
 * level assets with UseLevels and then calls Play, which stores the level number and loads scene
 * 1. The level is picked and assembled during that load, so results can be read as soon as Play
 * returns, with no frame stepped. Controller and preferences outlive the loads, and several tests
 * rely on this by playing one level after another.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/prefs/preferences_service.h"
#include "engine/render/mesh_renderer.h"
#include "game/enemies/bot.h"
#include "game/enemies/hostage.h"
#include "game/flow/game_controller.h"
#include "game/register_game_types.h"
#include "game/runtime/event_delegate_manager.h"
#include "game/runtime/kestrel_sdk.h"
#include "tests/flow/level_fixture.h"

namespace ql::test {
namespace {
namespace fs = std::filesystem;

// The controller with bot, hostage and water templates and three looks of ordinary bots.
struct Assembly : ::testing::Test {
  fs::path dir;
  std::unique_ptr<World> world;
  std::shared_ptr<SimulatedPublisher> publisher;
  GameController* controller = nullptr;
  std::vector<SceneObject*> looks;

  void SetUp() override {
    RegisterGameTypes();
    char pattern[] = "/tmp/ql-assembly-XXXXXX";
    dir = mkdtemp(pattern);
    publisher = std::make_shared<SimulatedPublisher>();
    publisher->Settings().cohort = "CounterABv1point6";  // no onboarding replacement unless asked
    KestrelSdk::SetServices(publisher);
    world = std::make_unique<World>();
    world->AddService(std::make_unique<PreferencesService>(dir));
    world->SetSceneBuilder([](World& w, int index) {
      if (index != 1) return;
      SceneObject& bus = w.CreateObject("Bus");
      bus.AddComponent<EventManager>();
      bus.AddComponent<EventDelegateManager>();
      SceneObject& hero = w.CreateObject("Hero");
      hero.SetTag("Player");
      hero.AddComponent<Hero>();
    });
    // The tests keep using this pointer after scene loads, so the controller must not belong to
    // the scene that is replaced.
    controller = GameController::Instance();
    for (const char* name : {"LookA", "LookB", "LookC"}) {
      SceneObject& look = world->CreateTemplateObject(name);
      // The looks stand 3 units high and the hostage 2, so the placement test can tell that a
      // template's own height is added to the spot from the level data.
      look.GetTransform().SetLocalPosition({0, 3, 0});
      look.AddComponent<Bot>();
      looks.push_back(&look);
      controller->zoningBots.emplace_back(&look);
    }
    SceneObject& giant = world->CreateTemplateObject("Giant");
    giant.AddComponent<Bot>().botType = BotType::Giant;
    controller->botTypeToBotInfo[BotType::Giant] = {BotType::Giant, Ref<SceneObject>(&giant)};
    SceneObject& hostage = world->CreateTemplateObject("Hostage");
    hostage.GetTransform().SetLocalPosition({0, 2, 0});
    hostage.AddComponent<Hostage>();
    controller->defaultHostage = &hostage;
    SceneObject& water = world->CreateTemplateObject("Water");
    water.AddComponent<Water>();
    controller->m_WaterTemplate = &water;
  }
  // The world is destroyed first, while the publisher and the preferences directory it was given
  // still exist.
  void TearDown() override {
    world.reset();
    KestrelSdk::SetServices(nullptr);
    fs::remove_all(dir);
  }
  PreferencesStore& Prefs() { return world->Service<PreferencesService>()->Store(); }
  // The number has to be stored before the load, because the load itself decides from it which
  // level is built.
  void Play(int level) {
    Prefs().SetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, level);
    world->LoadSceneNow(1);
  }
  void UseLevels(std::vector<std::shared_ptr<LevelObjectV2>> levels) {
    controller->levelObjectsV2 = std::make_shared<LevelObjectV2List>();
    controller->levelObjectsV2->levelObjects = std::move(levels);
  }
};

// Past the last asset the cases start again at index 2 and run through 48 entries: level 98 gives
// (98 - 51) % 48 + 2 = 49, and level 99 gives 48 % 48 + 2 = 2. The assets look alike, so the
// shared pointer is what tells one entry from another.
TEST_F(Assembly, FiftyAssetsLoopFromTheSecond) {
  std::vector<std::shared_ptr<LevelObjectV2>> levels;
  for (int i = 0; i < 50; ++i) levels.push_back(Level({Variant(100), Variant(100)}));
  UseLevels(levels);
  struct Case {
    int level, entry;
  };
  for (const Case c :
       {Case{1, 0}, Case{50, 49}, Case{51, 2}, Case{52, 3}, Case{98, 49}, Case{99, 2}}) {
    Play(c.level);
    EXPECT_EQ(controller->currentLevelObjectV2, levels[static_cast<std::size_t>(c.entry)])
        << c.level;
    EXPECT_EQ(controller->CurrentLevelNumber(), c.level) << "the number itself is not wrapped";
  }
}

// An override makes the controller report level 1, whatever number is stored. The row with stored
// level 5 and no cohort therefore expects the first onboarding level, which replaces the override
// as it would level 1. In the counter cohort no replacement happens and the override itself is
// built.
TEST_F(Assembly, OnboardingLevelsReplaceTheFirstTwoOutsideTheCounterCohort) {
  auto first = Level({Variant(100), Variant(100)}), second = Level({Variant(100), Variant(100)});
  auto listed1 = Level({Variant(100), Variant(100)}), listed2 = Level({Variant(100), Variant(100)});
  auto listed3 = Level({Variant(100), Variant(100)}), special = Level({Variant(100), Variant(100)});
  UseLevels({listed1, listed2, listed3});
  controller->simplerOnboardingLevel1 = first;
  controller->simplerOnboardingLevel2 = second;
  struct Case {
    const char* cohort;
    bool useOverride;
    int level;
    std::shared_ptr<LevelObjectV2> expected;
  };
  const Case cases[] = {{"", false, 1, first},
                        {"", false, 2, second},
                        {"", false, 3, listed3},
                        {"CounterABv1point6", false, 1, listed1},
                        {"CounterABv1point6", false, 2, listed2},
                        {"", true, 5, first},
                        {"CounterABv1point6", true, 5, special}};
  for (const Case& c : cases) {
    publisher->Settings().cohort = c.cohort;
    // Must follow the change of cohort, so that the next Play decides by this row's cohort and not
    // the previous one.
    controller->ClearCoHortDict();
    controller->overrideLevelV2 = c.useOverride ? special : nullptr;
    Play(c.level);
    EXPECT_EQ(controller->currentLevelObjectV2, c.expected) << c.cohort << " level " << c.level;
    if (c.useOverride) {
      EXPECT_EQ(controller->CurrentLevelNumber(), 1);
    }
  }
}

// A section's centre is the previous centre plus half of both lengths: B stands at 0 + 50 + 25 =
// 75 and C at 75 + 25 + 40 = 140. Two path points per section give six, and index 2 is B's near
// end, 25 before its centre.
TEST_F(Assembly, SectionsAreLaidEndToEndCentredOnTheirLengthsAndTheWaterSitsBelow) {
  auto a = Variant(100), b = Variant(50), c = Variant(80);
  a->name = "A";
  b->name = "B";
  c->name = "C";
  UseLevels({Level({a, b, c})});
  Play(1);
  EXPECT_FLOAT_EQ(world->FindByName("A")->GetTransform().Position().z, 0);
  EXPECT_FLOAT_EQ(world->FindByName("B")->GetTransform().Position().z, 75);
  EXPECT_FLOAT_EQ(world->FindByName("C")->GetTransform().Position().z, 140);
  ASSERT_NE(controller->GetWater(), nullptr);
  EXPECT_FLOAT_EQ(controller->GetWater()->Object().GetTransform().Position().y, -7.5f);
  EXPECT_EQ(controller->splinePoints.size(), 6u);
  EXPECT_FLOAT_EQ(controller->splinePoints[2].z, 75 - 25) << "path points move with their section";
  ASSERT_NE(controller->PathSpline(), nullptr);
  SceneObject& path = controller->PathSpline()->Object();
  EXPECT_EQ(path.Name(), "AutoGeneratedPath");
  // The developer aid lays the debug mesh along the path, casting no shadow.
  ASSERT_TRUE(path.SendCall("BuildDebugPath"));
  const MeshRenderer* drawn = path.Get<MeshRenderer>();
  ASSERT_NE(drawn, nullptr);
  EXPECT_FALSE(drawn->CastsShadows());
}

TEST_F(Assembly, BotsAreNamedPerSectionPlacedOnTheirHeightAndHostagesLinkOnlyExistingBots) {
  auto first = Variant(100, 2, 1);
  // An offset from where the bot stands, not a place in the world. The second bot leaves it unset
  // and therefore gets no move.
  first->bots[0].moveToPoint = {0, 0, -20};
  // The last list holds indexes into this section's own bots. Indexes 0 and 2 exist and are linked
  // in that order; dropping 5 doesn't disturb them.
  first->hostages.push_back({Vec3(5, 0, 0), Vec3(0, 180, 0), {0, 5, 2}});
  auto second = Variant(100, 1);
  UseLevels({Level({first, second})});
  Play(1);
  std::vector<std::string> names;
  for (const Ref<SceneObject>& bot : controller->activeBots) names.push_back(bot->Name());
  // Numbering starts again with the second section, so names repeat and the order in activeBots is
  // what tells the bots apart.
  EXPECT_EQ(names, (std::vector<std::string>{"Bot-0", "Bot-1", "Bot-2", "Bot-0"}));
  SceneObject& firstBot = *controller->activeBots[0];
  EXPECT_FLOAT_EQ(firstBot.GetTransform().Position().y, 3)
      << "the template's own height stays on top";
  Bot* bot = firstBot.Get<Bot>();
  EXPECT_TRUE(bot->hasMoveToPosition);
  EXPECT_FLOAT_EQ(bot->moveToPosition.z, firstBot.GetTransform().Position().z - 20);
  EXPECT_FALSE(controller->activeBots[1]->Get<Bot>()->hasMoveToPosition);
  EXPECT_EQ(controller->activeBots[2]->Get<Bot>()->botType, BotType::Giant);

  Hostage* hostage = world->FindFirst<Hostage>();
  ASSERT_NE(hostage, nullptr);
  ASSERT_EQ(hostage->attackingBots.size(), 2u) << "index 5 of 3 bots is skipped";
  EXPECT_EQ(hostage->attackingBots[0].Get(), controller->activeBots[0]->Get<Bot>());
  EXPECT_EQ(hostage->attackingBots[1].Get(), controller->activeBots[2]->Get<Bot>());
  EXPECT_FLOAT_EQ(hostage->Object().GetTransform().Position().y, 2);
  // Targets: the section's bots, then its hostages, then the next section's.
  ASSERT_EQ(controller->activeTargets.size(), 5u);
  EXPECT_EQ(controller->activeTargets[3].Get(), static_cast<ITarget*>(hostage));
}

// With three looks the expected index is (level - 1) / 30 % 3: level 30 gives 0, 31 gives 1, 60
// still 1, 61 gives 2 and 91 gives 3 % 3 = 0. The plays share one preferences store, where the
// level of the last change is kept, so their order matters.
TEST_F(Assembly, OrdinaryBotsChangeLookEveryThirtyLevels) {
  UseLevels({Level({Variant(100, 1), Variant(100, 1)})});
  auto lookOf = [&] { return controller->currentZoningBotIndex; };
  Play(30);
  EXPECT_EQ(lookOf(), 0);
  Play(31);
  EXPECT_EQ(lookOf(), 1);
  EXPECT_EQ(Prefs().GetInt(GameConstants::LAST_ZONING_BOT_CHANGED_LEVEL), 31);
  for (int level : {32, 45, 60}) {
    Play(level);
    EXPECT_EQ(lookOf(), 1) << level;
  }
  Play(61);
  EXPECT_EQ(lookOf(), 2);
  Play(91);
  EXPECT_EQ(lookOf(), 0) << "past the last look it cycles to the first";
}

TEST_F(Assembly, TheSameLevelBuildsIdenticallyTwice) {
  auto pool = std::make_shared<LevelObjectV2>(
      *Level({Variant(100, 1), Variant(120, 2, 0, {1, 0, 1}), Variant(90, 1, 1)}));
  auto checkpoints = Level({Variant(60)});
  LevelGenerator& generator = controller->Object().AddComponent<LevelGenerator>();
  generator.m_GenerableSections = pool;
  generator.m_GenerableCheckpoints = checkpoints;
  // Called by hand because the pools are assigned after the component was added, and Awake is what
  // groups them.
  generator.Awake();
  controller->m_Generator = &generator;
  publisher->Settings().cohort = "CheckpointRVV2";
  controller->ClearCoHortDict();
  UseLevels({Level({Variant(80), Variant(100, 1), Variant(90)})});
  Play(37);
  const std::vector<Vec3> points = controller->splinePoints;
  Play(37);
  ASSERT_EQ(points.size(), controller->splinePoints.size());
  for (std::size_t i = 0; i < points.size(); ++i)
    EXPECT_EQ(points[i], controller->splinePoints[i]) << i;
  // Three authored sections alone would give 3 * 2 = 6 points, so more than six proves that
  // sections were added.
  EXPECT_GT(points.size(), 6u) << "the generator filled the middle";
}

}  // namespace
}  // namespace ql::test
