/*
 * Checks how particle effects are spawned from templates, delayed, limited to one play, stopped
 * and cleaned up in a simulated world. The hand-built tests make small templates, call the
 * manager, step the world and then look at the spawned objects and at `effects`, the fixture's
 * list of spawned effect names. The last suite plays effects from the game's own data instead,
 * checking that they show particles and remove themselves. Time moves only when a test calls Step
 * or Run, so anything delayed needs one of them before it is checked.
 */
#include "game/progression/particle_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/particle_system.h"
#include "game/enemies/bot.h"
#include "game/progression/particle_effect_manager.h"
#include "tests/progression/presentation_world.h"

namespace ql {
namespace {

struct ParticleScene : test::PresentationWorld {
  // A short effect template: a flash with a child spark burst.
  SceneObject& Effect(const std::string& name) {
    SceneObject& root = world->CreateTemplateObject(name);
    // The 90 degree yaw is deliberately not the identity, so a copy that lost the template's
    // rotation would fail the rotation check.
    root.GetTransform().SetEulerAngles({0, 90, 0});
    root.AddComponent<ParticleSystem>().ApplyPreset(ParticlePreset::HitFlash);
    SceneObject& sparks = world->CreateTemplateObject("Sparks", &root);
    sparks.AddComponent<ParticleSystem>().ApplyPreset(ParticlePreset::Sparks);
    return root;
  }
  // A manager with a template for each effect except AngryBotParticle.
  ParticleManager& MakeManager() {
    SceneObject& o = world->CreateObject("ParticleManager");
    // The object stays inactive while the templates are assigned, so the manager already has them
    // when it becomes active.
    o.SetActive(false);
    ParticleManager& manager = o.AddComponent<ParticleManager>();
    manager.m_CrateBreakSmoke = Effect("CrateBreakSmoke");
    manager.m_BowAndArrowChanged = Effect("BowAndArrowChanged");
    o.SetActive(true);
    return manager;
  }
};

TEST_F(ParticleScene, AnEffectIsCopiedFreeStandingAtThePositionAndStartedWithItsChildren) {
  ParticleManager& manager = MakeManager();
  SceneObject* effect = manager.PlayParticle(Particles::CrateBreakSmoke, {1, 2, 3});
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->Name(), "CrateBreakSmoke");
  EXPECT_EQ(effect->GetTransform().Parent(), nullptr);
  EXPECT_FALSE(effect->IsTemplate());
  const Vec3 at = effect->GetTransform().Position();
  EXPECT_NEAR(glm::distance(at, Vec3(1, 2, 3)), 0, 1e-5);
  EXPECT_NEAR(effect->GetTransform().EulerAngles().y, 90, 1e-3)
      << "the template's rotation is kept";
  for (ParticleSystem* system : effect->GetAllInChildren<ParticleSystem>())
    EXPECT_TRUE(system->IsPlaying());
  EXPECT_EQ(effects, std::vector<std::string>{"CrateBreakSmoke"});
}

TEST_F(ParticleScene, AnEffectWithoutATemplateWarnsAndSpawnsNothing) {
  ParticleManager& manager = MakeManager();
  // The capture has to exist before the call, since the warning is logged during it.
  LogCapture log;
  EXPECT_EQ(manager.PlayParticle(Particles::AngryBotParticle, {0, 0, 0}), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "AngryBotParticle"));
  EXPECT_TRUE(effects.empty());
}

// One time scale to run the delay under; the name becomes the suffix of the test's name, so it
// must be unique and a valid identifier.
struct DelayCase {
  const char* name;
  float timeScale;
};

struct DelayedEffect : ParticleScene, ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedEffect, SpawnsAfterTheDelayInGameTimeAtThePositionGivenAtTheCall) {
  ParticleManager& manager = MakeManager();
  world->Time().SetTimeScale(GetParam().timeScale);
  // Both clocks are read before the call so that the wait is measured as a difference and does not
  // depend on the world starting at zero.
  const double game0 = world->Time().Time(), real0 = world->Time().UnscaledTime();
  manager.PlayParticleAfter(Particles::BowAndArrowChanged, {0, 1, 2.5f}, 0.3f);
  EXPECT_TRUE(effects.empty()) << "nothing spawns at the call";
  double game = -1, real = -1;
  // The cap of 300 frames keeps a delay that never fires from hanging the test; the assertion on
  // `effects` then fails instead.
  for (int frame = 0; frame < 300 && effects.empty(); ++frame) {
    world->Step(kFrame);
    game = world->Time().Time() - game0;
    real = world->Time().UnscaledTime() - real0;
  }
  ASSERT_EQ(effects, std::vector<std::string>{"BowAndArrowChanged"});
  const float scale = GetParam().timeScale;
  EXPECT_GE(game, 0.3 - 1e-6);
  // The spawn can only land on a frame boundary, so it may be up to one frame late. In game time
  // that frame is shortened by the scale, in real time it is not.
  EXPECT_LE(game, 0.3 + kFrame * scale + 1e-6);
  // At scale 0.4 the 0.3 s delay takes 0.3 / 0.4 = 0.75 s of real time; at scale 1 both clocks
  // agree.
  EXPECT_GE(real, 0.3 / scale - 1e-6) << "slow motion stretches the wait in real time";
  EXPECT_LE(real, 0.3 / scale + kFrame + 1e-6);
  const auto spawned = world->FindAll<ParticleSystem>();
  ASSERT_FALSE(spawned.empty());
  EXPECT_NEAR(glm::distance(spawned.front()->Object().GetTransform().Position(), Vec3(0, 1, 2.5f)),
              0, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, DelayedEffect,
                         ::testing::Values(DelayCase{"NormalTime", 1.0f},
                                           DelayCase{"SlowMotion", 0.4f}),
                         [](const ::testing::TestParamInfo<DelayCase>& info) {
                           return info.param.name;
                         });

TEST_F(ParticleScene, ADelayedEffectDiesWithItsManager) {
  ParticleManager& manager = MakeManager();
  manager.PlayParticleAfter(Particles::CrateBreakSmoke, {0, 0, 0}, 0.3f);
  world->Destroy(manager.Object());
  // One second is well past the 0.3 s delay, so a pending effect that outlived its manager would
  // have appeared by now.
  Run(1);
  EXPECT_TRUE(effects.empty());
}

TEST_F(ParticleScene, PlayOnceSpawnsOnlyOnTheFirstCallAtPositionPlusDelta) {
  SceneObject& effect = Effect("Burst");
  ParticleEffectManager& once = world->CreateObject("Prop").AddComponent<ParticleEffectManager>();
  SceneObject* first = once.InstantiateAndPlayOnce(effect, {10, 0, 0}, {0, 2, 0});
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(glm::distance(first->GetTransform().Position(), Vec3(10, 2, 0)), 0, 1e-5);
  EXPECT_TRUE(first->Get<ParticleSystem>()->IsPlaying());
  // The same arguments are passed again, so the null result comes from the earlier play and not
  // from different input.
  EXPECT_EQ(once.InstantiateAndPlayOnce(effect, {10, 0, 0}, {0, 2, 0}), nullptr);
  EXPECT_EQ(world->FindAll<ParticleEffectManager>().size(), 1u);
  EXPECT_TRUE(once.playedOnce);
}

TEST_F(ParticleScene, StopEndsEmissionOfTheWholeTreeAndPlayRestartsIt) {
  SceneObject& looping = world->CreateObject("Fire");
  looping.AddComponent<ParticleSystem>().ApplyPreset(ParticlePreset::Fire);
  // The child gets its own system so that Stop and Play are shown to reach below the object they
  // are given.
  SceneObject& child = world->CreateObject("Glow", &looping);
  child.AddComponent<ParticleSystem>().ApplyPreset(ParticlePreset::Portal);
  ParticleEffectManager::Play(looping);
  Run(0.2f);
  ParticleEffectManager::Stop(looping);
  for (ParticleSystem* system : looping.GetAllInChildren<ParticleSystem>())
    EXPECT_FALSE(system->IsEmitting());
  ParticleEffectManager::Play(looping);
  for (ParticleSystem* system : looping.GetAllInChildren<ParticleSystem>())
    EXPECT_TRUE(system->IsEmitting());
}

TEST_F(ParticleScene, TheManagerHearsBotKillsWhileItLivesAndSpawnsNothingForThem) {
  // The event is shared by all bots, so the count is compared with its earlier value instead of
  // with zero.
  const std::size_t before = Bot::OnBotKill.Count();
  ParticleManager& manager = MakeManager();
  EXPECT_EQ(Bot::OnBotKill.Count(), before + 1);
  Bot& bot = world->CreateObject("Bot").AddComponent<Bot>();
  bot.SetDeathType(DeathType::HEAD_SHOT);
  Run(kFrame);
  EXPECT_TRUE(effects.empty());
  // The manager's templates carry particle systems too, so this also relies on FindAll leaving
  // templates out.
  EXPECT_TRUE(world->FindAll<ParticleSystem>().empty());
  world->Destroy(manager.Object());
  Run(kFrame);
  EXPECT_EQ(Bot::OnBotKill.Count(), before) << "unsubscribed when destroyed";
}

// The game's own effects: each shows particles at once and removes itself when it is done.
struct GameEffect : test::PresentationWorld, ::testing::WithParamInterface<Particles> {};

TEST_P(GameEffect, ShowsParticlesAndRemovesItselfWhenFinished) {
  ParticleManager* manager =
      FromData("templates/presentation.json").GetInChildren<ParticleManager>();
  ASSERT_NE(manager, nullptr);
  SceneObject* spawned = manager->PlayParticle(GetParam(), {0, 10, 50});
  ASSERT_NE(spawned, nullptr);
  // The Ref turns false once the object is destroyed, which makes the later check possible; the
  // raw pointer would dangle.
  Ref<SceneObject> effect = spawned;
  Run(0.1f);
  ASSERT_TRUE(effect);
  // Counts are summed over the whole tree, so a single system with live particles is enough.
  int particles = 0;
  for (ParticleSystem* system : effect->GetAllInChildren<ParticleSystem>())
    particles += system->ParticleCount();
  EXPECT_GT(particles, 0);
  Run(10);
  EXPECT_FALSE(effect) << "still in the scene after 10 s";
  EXPECT_TRUE(world->FindAll<ParticleSystem>().empty());
}

// The list is built from the enum's name table, so a value added there gets a test of its own and
// needs a working template in the presentation data to pass.
INSTANTIATE_TEST_SUITE_P(Particles, GameEffect, ::testing::ValuesIn([] {
                           std::vector<Particles> all;
                           for (const auto& [value, name] : EnumNames<Particles>::kEntries)
                             all.push_back(value);
                           return all;
                         }()),
                         [](const ::testing::TestParamInfo<Particles>& info) {
                           return EnumName(info.param);
                         });

}  // namespace
}  // namespace ql
