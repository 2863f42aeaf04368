// Small worlds for animation tests: a data folder in /tmp read through the asset library,
// and a body with an arm and a leg under a state machine, to compare with a twin.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/anim_types.h"
#include "engine/anim/animation_state_machine.h"
#include "engine/assets/asset_library.h"
#include "engine/core/log.h"

namespace ql::test {

namespace fs = std::filesystem;

// The clip events raised on its object, in order.
struct EventLog : Component, AnimationEventReceiver {
  std::vector<std::string> heard;
  bool OnAnimationEvent(std::string_view operation) override {
    heard.emplace_back(operation);
    return true;
  }
};

// A body with an arm and a leg (3 units below it), played by a state machine.
struct ArmAndLeg {
  SceneObject* body = nullptr;
  SceneObject* arm = nullptr;
  SceneObject* leg = nullptr;
  AnimationStateMachine* anim = nullptr;
  EventLog* events = nullptr;
};

class AnimFixture : public ::testing::Test {
 protected:
  fs::path root;
  World world;
  std::unique_ptr<AssetLibrary> library;

  void SetUp() override {
    RegisterAnimTypes();
    char pattern[] = "/tmp/ql-anim-XXXXXX";
    root = mkdtemp(pattern);
    library = std::make_unique<AssetLibrary>(world, root);
  }
  void TearDown() override {
    library.reset();
    fs::remove_all(root);
  }
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }
  std::string Problems() const {
    std::string out;
    for (const DataProblem& p : library->Problems()) out += p.ToString() + "\n";
    return out;
  }
  // clips/still.json holds both bones at rest; clips/swing.json swings them over one second
  // (the leg moves too) and raises "Step" at `stepAt`.
  void WriteStillAndSwing(float stepAt) {
    Write("clips/still.json", R"({"asset": "AnimationClip", "tracks": [
        {"bone": "Arm", "rotations": [[0, 0, 0, 0]]}, {"bone": "Leg", "rotations": [[0, 0, 0, 0]]}]})");
    Write("clips/swing.json", R"({"asset": "AnimationClip", "length": 1,
        "tracks": [{"bone": "Arm", "rotations": [[0, 0, 0, 0], [0.5, 90, 0, 0], [1, 0, 0, 0]]},
                   {"bone": "Leg", "rotations": [[0, 0, 10, 0], [0.5, 40, 0, 0], [1, 0, 10, 0]],
                    "offsets": [[0, 0, 0, 0], [0.5, 0, 2, 0], [1, 0, 0, 0]]}],
        "events": [{"time": )" + std::to_string(stepAt) +
                                  R"(, "operation": "Step"}]})");
  }
  ArmAndLeg MakeArmAndLeg(const char* name, const std::string& controller) {
    ArmAndLeg c;
    c.body = &world.CreateObject(name);
    c.arm = &world.CreateObject("Arm", c.body);
    c.leg = &world.CreateObject("Leg", c.body);
    c.leg->GetTransform().SetLocalPosition({0, -3, 0});
    c.anim = &c.body->AddComponent<AnimationStateMachine>();
    c.events = &c.body->AddComponent<EventLog>();
    c.anim->SetController(Controller(controller));
    return c;
  }
  static void ExpectSamePose(const ArmAndLeg& a, const ArmAndLeg& b, int frame,
                             float offsetTolerance) {
    for (auto [x, y] : {std::pair{a.arm, b.arm}, std::pair{a.leg, b.leg}}) {
      const Transform& s = x->GetTransform();
      const Transform& c = y->GetTransform();
      EXPECT_NEAR(std::abs(glm::dot(s.LocalRotation(), c.LocalRotation())), 1, 1e-6f)
          << x->Name() << " at frame " << frame;
      EXPECT_NEAR(glm::distance(s.LocalPosition(), c.LocalPosition()), 0, offsetTolerance)
          << x->Name() << " at frame " << frame;
    }
  }
  std::shared_ptr<AnimationController> Controller(const std::string& path) {
    auto c = library->Asset<AnimationController>(path);
    EXPECT_TRUE(c) << Problems();
    if (c) {
      std::string problems;
      for (const std::string& p : c->Validate()) problems += p + "\n";
      EXPECT_EQ(problems, "");
    }
    return c;
  }
};

}  // namespace ql::test
