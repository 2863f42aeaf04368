// The puppet layer's share of a physics step: 40 bots standing on active puppets and 10
// collapsing (dead, re-stood every two seconds so that they keep falling). The reported
// time is the puppets' own work (pulls in the fixed step, pose reading and mapping after
// the frame); "step_us" is the whole frame (animation, puppets and Bullet) for scale.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/anim/anim_types.h"
#include "engine/anim/animation_state_machine.h"
#include "engine/assets/asset_library.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/puppet/puppet_builder.h"

namespace ql {
namespace {

using Clock = std::chrono::steady_clock;
double g_puppetSeconds = 0;

class TimedPuppet : public Puppet {
 public:
  void FixedUpdate() override {
    const auto start = Clock::now();
    Puppet::FixedUpdate();
    g_puppetSeconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  void LateUpdate() override {
    const auto start = Clock::now();
    Puppet::LateUpdate();
    g_puppetSeconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
};

constexpr float kStep = 0.02f;

void PuppetsPerStep(benchmark::State& state) {
  RegisterAnimTypes();
  World world;
  world.Time().SetFixedDeltaTime(kStep);
  PhysicsWorld::Of(world);
  AssetLibrary library(world, QL_BENCH_DATA_DIR);
  auto controller = library.Asset<AnimationController>("anim/controllers/bot.json");
  SceneObject& floor = world.CreateObject("Floor");
  floor.GetTransform().SetPosition({0, -1, 0});
  floor.AddComponent<BoxCollider>().SetSize({1000, 2, 1000});

  std::vector<Puppet*> falling;
  for (int i = 0; i < 50; ++i) {
    SceneObject& bot = world.CreateObject("Bot");
    bot.GetTransform().SetPosition(
        {static_cast<float>(i % 10) * 30, 0, static_cast<float>(i / 10) * 30});
    SceneObject& character = world.CreateObject("CharacterAnim", &bot);
    HumanoidRig rig = BuildHumanoidRig(character);
    auto& anim = character.AddComponent<AnimationStateMachine>();
    anim.SetController(controller);
    anim.Play("Idle");
    SceneObject& layer = world.CreateObject("Puppet", &bot);
    Puppet& puppet = layer.AddComponent<TimedPuppet>();
    BuildPuppetParts(puppet, rig);
    if (i >= 40) falling.push_back(&puppet);
  }
  for (int i = 0; i < 10; ++i) world.Step(kStep);  // settle

  int frame = 0;
  double stepSeconds = 0;
  for (auto _ : state) {
    if (frame % 100 == 0) {
      for (Puppet* p : falling) {
        p->SetLife(PuppetLife::Alive);
        p->SetMode(PuppetMode::Kinematic);  // back on its feet at once
      }
    } else if (frame % 100 == 1) {
      for (Puppet* p : falling) {
        p->SetMode(PuppetMode::Active);
        p->SetPinWeight(0);
        p->SetLife(PuppetLife::Dead);
      }
    }
    ++frame;
    g_puppetSeconds = 0;
    const auto start = Clock::now();
    world.Step(kStep);
    stepSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(g_puppetSeconds);
  }
  state.counters["step_us"] =
      benchmark::Counter(stepSeconds * 1e6 / static_cast<double>(state.iterations()));
}
BENCHMARK(PuppetsPerStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace ql
