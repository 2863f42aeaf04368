// Level suspension under the real game controller: a long level made of the shipped
// sections (as bench/flow/level_length_bench.cpp builds one), with its bots, hostages, hero
// and main camera. What neither the hero nor the camera reaches is suspended, with its
// bodies out of the simulation; what comes within reach as they move is awake before they
// get there; an arrow in flight keeps awake what lies ahead of it; and a headless world with
// no main camera suspends nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/engine_services.h"
#include "app/register_types.h"
#include "engine/assets/asset_library.h"
#include "engine/assets/named_assets.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/prefs/preferences_service.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "engine/spline/spline_path.h"
#include "game/enemies/hostage.h"
#include "game/flow/camera_follow.h"
#include "game/flow/game_controller.h"
#include "game/hero/arrow.h"
#include "game/runtime/constants.h"
#include "game/runtime/kestrel_sdk.h"
#include "tests/flow/controller_world.h"
#include "tests/flow/level_fixture.h"

namespace ql {
namespace {
namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60;

// A part of the level as the test sees it: its root, and the sphere its authored content
// fills (a section's bounds round where it was built, a character's body round its root).
struct Piece {
  Ref<SceneObject> root;
  Vec3 centre;
  float radius;
  std::string what;
  bool moves = false;  // a character: where its root now stands
  Vec3 Centre() const { return moves && root ? root->GetTransform().Position() : centre; }
};

// The start-up scene of the shipped game, then its game scene with a level of `sections`
// shipped sections laid end to end, through its first frames.
struct LongLevel : ::testing::Test {
  fs::path profile;
  std::unique_ptr<World> world;
  std::unique_ptr<AssetLibrary> library;
  GameController* controller = nullptr;
  Transform* hero = nullptr;
  Camera* camera = nullptr;
  std::vector<Piece> sections, characters;
  std::size_t heldHostages = 0;

  void SetUp() override {
    RegisterAllTypes();
    char pattern[] = "/tmp/ql-suspension-XXXXXX";
    profile = mkdtemp(pattern);
    auto publisher = std::make_shared<SimulatedPublisher>();
    publisher->Settings().cohort = "CounterABv1point6";  // no onboarding levels swapped in
    KestrelSdk::SetServices(publisher);
  }
  void TearDown() override {
    library.reset();
    world.reset();
    KestrelSdk::SetServices(nullptr);
    fs::remove_all(profile);
  }

  void Build(int count) {
    library.reset();  // its templates live in the world: before it
    world = std::make_unique<World>();
    world->AddService(std::make_unique<PreferencesService>(profile));
    InstallServices(*world, QL_SOURCE_DATA_DIR, false, "");
    library = std::make_unique<AssetLibrary>(*world, QL_SOURCE_DATA_DIR);
    world->AddService(std::make_unique<NamedAssets>(*library));
    const auto scenes = library->Asset<SceneList>(AssetLibrary::kSceneListPath);
    ASSERT_TRUE(scenes && scenes->scenes.size() > 1);
    world->SetSceneBuilder([this, scenes](World&, int index) {
      ASSERT_TRUE(library->BuildScene(scenes->scenes[static_cast<std::size_t>(index)]));
    });
    world->LoadSceneNow(GameScenes::Startup);
    controller = GameController::Instance();
    ASSERT_TRUE(controller && controller->levelObjectsV2);
    auto level = std::make_shared<LevelObjectV2>();
    while (static_cast<int>(level->sections.size()) < count) {
      for (const auto& asset : controller->levelObjectsV2->levelObjects)
        for (const SectionConfigV2& s : asset->sections)
          if (static_cast<int>(level->sections.size()) < count) level->sections.push_back(s);
    }
    controller->overrideLevelV2 = level;
    world->LoadSceneNow(GameScenes::Game);
    Run(3);

    ASSERT_NE(controller->Player(), nullptr);
    hero = &controller->Player()->Object().GetTransform();
    const RenderScene* scene = world->Service<RenderScene>();
    ASSERT_NE(scene, nullptr);
    camera = scene->MainCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(controller->sectionObjects.size(), controller->builtSections.size());
    for (std::size_t i = 0; i < controller->sectionObjects.size(); ++i) {
      SceneObject* root = controller->sectionObjects[i].Get();
      ASSERT_NE(root, nullptr);
      const float half = glm::length(controller->builtSections[i].sectionVariant->bounds) / 2;
      sections.push_back({root, root->GetTransform().Position(), half, root->Name()});
    }
    for (const Ref<SceneObject>& bot : controller->activeBots)
      if (bot) characters.push_back({bot, bot->GetTransform().Position(), 20, bot->Name(), true});
    for (Hostage* h : world->FindAll<Hostage>()) {
      const bool held = h->GetState() == Hostage::State::Held;
      heldHostages += held ? 1 : 0;
      characters.push_back({&h->Object(), h->GetTransform().Position(), 20,
                            held ? "held hostage" : "hostage", true});
    }
  }
  void Run(int frames, float frame = kFrame) {
    for (int i = 0; i < frames; ++i) world->Step(frame);
  }

  // How far the camera shows anything: where its fog (the zone's) hides all, or its far clip.
  float CameraView() const {
    const RenderSettings& look = world->Service<RenderScene>()->Settings();
    return look.fog ? std::min(look.fogEnd, camera->FarClip()) : camera->FarClip();
  }
  // How far the hero or the camera can make a part awake: the further of the two.
  float Reach() const { return std::max(GameController::kHeroReach, CameraView()); }
  // From the nearer of the hero and the camera to the piece's own content.
  float Gap(const Piece& p) const {
    const float toHero = glm::distance(hero->Position(), p.Centre());
    const float toCamera = glm::distance(camera->GetTransform().Position(), p.Centre());
    return std::min(toHero, toCamera) - p.radius;
  }
  // The bodies a piece holds, and how many of them would be in the simulation if awake.
  static std::size_t Bodies(const SceneObject& root) {
    return root.GetAllInChildren<RigidBody>().size();
  }
  std::size_t RunningBodies() const {
    std::size_t n = 0;
    for (const RigidBody* b : world->FindAll<RigidBody>()) n += b->IsRunning() ? 1 : 0;
    return n;
  }

  // Each piece well out of reach of both is suspended, each piece well within the hero's
  // reach is awake. Slack covers what the level adds round a piece (props standing out of a
  // section's bounds, the margin that keeps a state).
  void ExpectReachDecides(const std::string& when) {
    constexpr float kFarSlack = 400, kNearSlack = 200;
    for (const std::vector<Piece>* pieces : {&sections, &characters}) {
      for (const Piece& p : *pieces) {
        const SceneObject* root = p.root.Get();
        if (!root) continue;  // gone (a freed hostage, a dead bot)
        const float gap = Gap(p);
        if (gap > Reach() + kFarSlack) {
          EXPECT_TRUE(root->SuspendedInHierarchy()) << when << ": " << p.what << " " << gap;
        }
        if (gap < GameController::kHeroReach - kNearSlack) {
          EXPECT_FALSE(root->SuspendedInHierarchy()) << when << ": " << p.what << " " << gap;
        }
      }
    }
  }
};

// Built and through its first frames, the level is awake round the hero and suspended
// beyond: far sections, bots and hostages are suspended, and none of their bodies is left in
// the simulation.
TEST_F(LongLevel, WhatNeitherHeroNorCameraReachesIsSuspendedWithItsBodiesOutOfTheSimulation) {
  Build(60);
  if (HasFatalFailure()) return;
  ExpectReachDecides("after the first frames");

  std::size_t suspendedSections = 0, suspendedCharacters = 0, suspendedBodies = 0;
  std::size_t awakeCharacters = 0;
  for (const Piece& p : sections) {
    if (!p.root->SuspendedSelf()) continue;
    ++suspendedSections;
    suspendedBodies += Bodies(*p.root);
  }
  for (const Piece& p : characters) {
    if (!p.root) continue;
    if (p.root->SuspendedSelf()) {
      ++suspendedCharacters;
      suspendedBodies += Bodies(*p.root);
    } else {
      ++awakeCharacters;
    }
  }
  EXPECT_GT(suspendedSections, sections.size() / 2) << "most of a level of 60 lies far ahead";
  EXPECT_LT(suspendedSections, sections.size()) << "the hero's own section is awake";
  EXPECT_GT(suspendedCharacters, 0u);
  EXPECT_GT(awakeCharacters, 0u) << "the first bots stand within the hero's reach";
  ASSERT_GT(suspendedBodies, 0u) << "suspended bots hold ragdoll bodies";
  EXPECT_EQ(controller->Suspension().SuspendedCount(), suspendedSections + suspendedCharacters);
  // Every section, bot and hostage is a part, a hostage her holder spawned too.
  ASSERT_GT(heldHostages, 0u) << "the level has bots that hold a hostage";
  EXPECT_EQ(controller->Suspension().PartCount(), sections.size() + characters.size());

  // The simulation holds the running bodies and none of the suspended ones.
  const std::size_t all = world->FindAll<RigidBody>().size();
  const PhysicsWorld& physics = PhysicsWorld::Of(*world);
  EXPECT_EQ(physics.BodyCount(), RunningBodies());
  EXPECT_EQ(physics.BodyCount(), all - suspendedBodies);

  // With no main camera left, nothing tells what may be seen: all of it resumes, bodies too.
  camera->Object().SetTag("Untagged");
  Run(2);
  EXPECT_EQ(controller->Suspension().SuspendedCount(), 0u);
  for (const Piece& p : sections) EXPECT_FALSE(p.root->SuspendedInHierarchy()) << p.what;
  EXPECT_EQ(physics.BodyCount(), all);
}

// Loading the game scene again over a level that is mostly suspended: the old parts go with
// their scene, and the new level is counted and suspended afresh.
TEST_F(LongLevel, ALevelBuiltAgainOverASuspendedOneStartsAfresh) {
  Build(40);
  if (HasFatalFailure()) return;
  const std::size_t suspendedBefore = controller->Suspension().SuspendedCount();
  ASSERT_GT(suspendedBefore, 0u);
  world->LoadSceneNow(GameScenes::Game);
  Run(3);
  const LevelSuspension& suspension = controller->Suspension();
  EXPECT_EQ(suspension.PartCount(), controller->sectionObjects.size() +
                                        controller->activeBots.size() +
                                        world->FindAll<Hostage>().size());
  EXPECT_EQ(suspension.SuspendedCount(), suspendedBefore) << "the same level, the same start";
  std::size_t suspendedSections = 0;
  for (const Ref<SceneObject>& s : controller->sectionObjects)
    suspendedSections += s->SuspendedSelf() ? 1 : 0;
  EXPECT_GT(suspendedSections, 0u);
  EXPECT_EQ(PhysicsWorld::Of(*world).BodyCount(), RunningBodies());
}

// The hero walking on (or the camera alone, sent ahead): each part is awake well before he
// or it comes to it, and what is left far behind is suspended again.
TEST_F(LongLevel, MovingTheHeroOrTheCameraResumesWhatComesWithinReachBeforeItIsReached) {
  enum class Mover { Hero, Camera };
  for (const Mover mover : {Mover::Hero, Mover::Camera}) {
    const char* name = mover == Mover::Hero ? "hero" : "camera";
    SCOPED_TRACE(name);
    sections.clear();
    characters.clear();
    heldHostages = 0;
    Build(50);
    if (HasFatalFailure()) return;
    Transform& moved = mover == Mover::Hero ? *hero : camera->GetTransform();
    ASSERT_GT(CameraView(), 300) << "the camera sees beyond its own section";
    // The camera, left to itself, would follow the hero back.
    if (mover == Mover::Camera) camera->Object().GetInParents<CameraTargetFollow>()->SetEnabled(false);
    std::vector<bool> wasSuspended;
    for (const Piece& p : sections) wasSuspended.push_back(p.root->SuspendedSelf());
    ASSERT_TRUE(std::count(wasSuspended.begin(), wasSuspended.end(), true) > 0);

    // Along the path at 1200 units a second, well beyond anything the hero runs.
    const SplinePath* path = controller->PathSpline();
    ASSERT_NE(path, nullptr);
    const Vec3 lift = moved.Position() - path->Evaluate(path->Project(hero->Position()));
    const float length = static_cast<float>(path->Length());
    const float start = static_cast<float>(path->Project(moved.Position())) * length;
    const float end = std::min(length, start + 6000);
    for (float along = start; along < end; along += 20) {
      moved.SetPosition(path->Evaluate(along / length) + lift);
      world->Step(kFrame);
      // The hero's reach leads, the camera's view leads as far as it sees.
      const float lead = (mover == Mover::Hero ? GameController::kHeroReach : CameraView()) - 200;
      for (const std::vector<Piece>* pieces : {&sections, &characters}) {
        for (const Piece& p : *pieces) {
          if (!p.root) continue;
          const float gap = glm::distance(moved.Position(), p.Centre()) - p.radius;
          if (gap < lead) {
            EXPECT_FALSE(p.root->SuspendedInHierarchy()) << p.what << " at " << gap;
          }
        }
      }
      if (HasFailure()) return;
    }
    std::size_t resumed = 0, suspendedAgain = 0;
    for (std::size_t i = 0; i < sections.size(); ++i) {
      const bool now = sections[i].root->SuspendedSelf();
      resumed += wasSuspended[i] && !now ? 1 : 0;
      suspendedAgain += !wasSuspended[i] && now ? 1 : 0;
    }
    EXPECT_GT(resumed, 3u) << "sections that lay far ahead at the start";
    if (mover == Mover::Hero) {
      EXPECT_GT(suspendedAgain, 0u) << "the first sections, far behind him now";
      ExpectReachDecides("at the end of his walk");
    }
    EXPECT_EQ(PhysicsWorld::Of(*world).BodyCount(), RunningBodies());
  }
}

// An arrow in flight beyond the hero's and the camera's reach wakes what lies ahead of it
// before it gets there, and keeps it awake until it arrives, on every frame: a frame is
// shorter than a physics step, so now and then one has no step at all.
TEST_F(LongLevel, AnArrowInFlightKeepsAwakeWhatLiesAheadOfIt) {
  Build(45);
  if (HasFatalFailure()) return;
  // The first section far enough ahead that the arrow starts out of its reach too.
  constexpr float kArrowStartGap = 1500;
  const Piece* target = nullptr;
  for (const Piece& p : sections) {
    if (Gap(p) > Reach() + kArrowStartGap + 600 && p.root->SuspendedSelf()) {
      target = &p;
      break;
    }
  }
  ASSERT_NE(target, nullptr) << "a level of 45 sections reaches that far";
  ASSERT_TRUE(target->root->SuspendedSelf());

  // Straight along the level, high above its bots and props, at the bow's release speed.
  SceneObject& shape = world->CreateTemplateObject("Arrow");
  shape.SetLayer(kIgnoreRaycastLayer);
  BoxCollider& shaft = shape.AddComponent<BoxCollider>();
  shaft.SetSize({0.4f, 0.4f, 6});
  shaft.SetTrigger(true);
  shape.AddComponent<RigidBody>().SetUseGravity(false);
  shape.AddComponent<Arrow>();
  Arrow& arrow = *world->Instantiate(shape).Get<Arrow>();
  arrow.Init();
  const Vec3 ahead = glm::normalize(target->centre - hero->Position()) * Vec3(1, 0, 1);
  const Vec3 from =
      target->centre - glm::normalize(ahead) * (target->radius + kArrowStartGap) + Vec3(0, 150, 0);
  arrow.GetTransform().SetPosition(from);
  arrow.GetTransform().SetRotation(LookRotation(glm::normalize(ahead)));
  arrow.Body()->AddForce(glm::normalize(ahead) * 500.0f, ForceMode::VelocityChange);

  ASSERT_LT(kFrame, world->Time().FixedDeltaTime());
  float resumedAt = -1;  // the arrow's distance to the section's content when it woke
  bool arrived = false;
  for (int frame = 0; frame < 4 * 60 && !arrived; ++frame) {
    world->Step(kFrame);
    ASSERT_FALSE(arrow.Body()->IsKinematic()) << "the arrow met something on its way";
    ASSERT_FALSE(arrow.IsArrowHooked || arrow.reachedDeath) << "the arrow met something";
    const Vec3 at = arrow.GetTransform().Position();
    const float gap =
        glm::distance(at * Vec3(1, 0, 1), target->centre * Vec3(1, 0, 1)) - target->radius;
    arrived = glm::dot(target->centre - at, ahead) < 0;  // over its middle
    if (arrived) break;
    const bool suspended = target->root->SuspendedInHierarchy();
    if (resumedAt < 0 && !suspended) resumedAt = gap;
    if (resumedAt >= 0) {
      ASSERT_FALSE(suspended) << "suspended again on frame " << frame << ", the arrow " << gap
                              << " from it";
    }
  }
  EXPECT_TRUE(arrived);
  EXPECT_GT(resumedAt, 300) << "awake well before the arrow reaches it";
  EXPECT_GT(Gap(*target), Reach() + 400) << "only the arrow could have woken it";
}

// A headless world (no renderer, so no main camera): nothing can tell what may be seen, so
// no part of a long level is ever suspended, however far from the hero.
struct HeadlessLevel : test::ControllerWorld {};

TEST_F(HeadlessLevel, WithoutAMainCameraNothingIsSuspended) {
  Open({0, 0, 0});
  std::vector<std::shared_ptr<SectionVariant>> variants(30, test::Variant(1000));
  UseLevels({test::Level(variants)});
  Play(1);
  for (int i = 0; i < 10; ++i) world->Step(kFrame);
  ASSERT_NE(controller->Player(), nullptr);
  EXPECT_EQ(controller->Suspension().PartCount(), 30u);
  EXPECT_EQ(controller->Suspension().SuspendedCount(), 0u);
  for (const Ref<SceneObject>& s : controller->sectionObjects)
    EXPECT_FALSE(s->SuspendedInHierarchy()) << s->Name();
}

}  // namespace
}  // namespace ql
