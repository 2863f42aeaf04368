// A culled state machine keeps its clocks, transitions and events but writes no pose; once
// un-culled it shows exactly what a twin that was never culled shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/anim/anim_fixture.h"

namespace ql::test {
namespace {

// What happens on one frame of a case.
struct Beat {
  // The beat runs before this frame's advance, so a beat on frame 0 comes before any time has
  // passed.
  int frame;
  enum Kind { Cull, Uncull, Trigger, Play } kind;
  // Read for Trigger (a parameter) and Play (a state) alone; the culling beats leave it empty.
  const char* name = "";
};

// Beats of one frame run in list order. `frames` must be greater than the last beat's frame, or
// that beat never runs, and each Cull needs a later Uncull because the test ends by expecting an
// un-culled machine.
struct CullCase {
  const char* label;
  std::vector<Beat> beats;
  int frames;
};

// Lets the test framework print a failing case by its label instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const CullCase& c) {
  return out << c.label;
}

// Two layers on the same arm (the upper one half weight, so the order of composing shows),
// blended transitions and a looping clip with an event.
class Culling : public AnimFixture, public ::testing::WithParamInterface<CullCase> {
 protected:
  ArmAndLeg seen, culled;

  // The base set-up comes first because it makes the folder and library that the writes and loads
  // below use. The clips and the controller must be on disk before the two bodies load them.
  void SetUp() override {
    AnimFixture::SetUp();
    WriteStillAndSwing(0.25f);
    // Turns the arm about z while the swing turns it about x. The two rotations do not commute, so
    // composing the layers in the wrong order gives a different arm.
    Write("clips/wave.json", R"({"asset": "AnimationClip", "length": 0.6,
        "tracks": [{"bone": "Arm", "rotations": [[0, 0, 0, 30], [0.3, 0, 0, 80], [0.6, 0, 0, 30]]}],
        "events": [{"time": 0.1, "operation": "Wave"}]})");
    // The upper layer rests in a state without a clip, so the arm follows the base layer alone
    // until "Wave" is triggered.
    Write("machine.json", R"({"asset": "AnimationController",
      "parameters": [{"name": "Walk"}, {"name": "Stop"}, {"name": "Wave"}, {"name": "Rest"}],
      "layers": [{"name": "Base", "defaultState": "Idle",
         "states": [{"name": "Idle", "clip": "clips/still.json"}, {"name": "Walk", "clip": "clips/swing.json"}],
         "transitions": [
           {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Walk"}], "blend": 0.35},
           {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Stop"}], "blend": 0.5}]},
        {"name": "Upper", "weight": 0.5, "defaultState": "Empty",
         "states": [{"name": "Empty"}, {"name": "Wave", "clip": "clips/wave.json"}],
         "transitions": [
           {"fromAnyState": true, "to": "Wave", "conditions": [{"parameter": "Wave"}], "blend": 0.25},
           {"from": "Wave", "to": "Empty", "conditions": [{"parameter": "Rest"}], "blend": 0.3}]}]})");
    seen = MakeArmAndLeg("Seen", "machine.json");
    culled = MakeArmAndLeg("Culled", "machine.json");
  }
};

TEST_P(Culling, UnculledPoseAndEventsMatchATwinNeverCulled) {
  const CullCase& c = GetParam();
  // Read only while culled, so a Cull beat has replaced this identity value by then.
  Quat heldArm{1, 0, 0, 0};
  for (int frame = 0; frame < c.frames; ++frame) {
    for (const Beat& b : c.beats) {
      if (b.frame != frame) continue;
      switch (b.kind) {
        case Beat::Cull:
          culled.anim->SetCulled(true);
          // Taken after the call, so the check below covers what later triggers, plays and
          // advances might write.
          heldArm = culled.arm->GetTransform().LocalRotation();
          break;
        case Beat::Uncull:
          culled.anim->SetCulled(false);
          // No time has passed since the last advance, so un-culling itself has to write the pose
          // that the clocks have reached.
          ExpectSamePose(seen, culled, frame, 1e-5f);  // at once, before the next frame
          break;
        case Beat::Trigger:
          seen.anim->SetTrigger(b.name);
          culled.anim->SetTrigger(b.name);
          break;
        case Beat::Play:
          EXPECT_TRUE(seen.anim->Play(b.name, 0.2f));
          EXPECT_TRUE(culled.anim->Play(b.name, 0.2f));
          break;
      }
    }
    // Both machines get the same steps and beats, leaving culling as the only difference between
    // them.
    seen.anim->Advance(0.07f);
    culled.anim->Advance(0.07f);
    if (culled.anim->IsCulled()) {
      // Nothing is written while culled.
      EXPECT_TRUE(culled.arm->GetTransform().LocalRotation() == heldArm) << "frame " << frame;
    } else {
      ExpectSamePose(seen, culled, frame, 1e-5f);
    }
    // Compared on culled frames too: a transition has to fire on the same frame whether or not the
    // pose is written.
    EXPECT_EQ(seen.anim->CurrentState(0), culled.anim->CurrentState(0)) << "frame " << frame;
    EXPECT_EQ(seen.anim->CurrentState(1), culled.anim->CurrentState(1)) << "frame " << frame;
  }
  EXPECT_FALSE(culled.anim->IsCulled());
  EXPECT_EQ(seen.events->heard, culled.events->heard);
  // Without this, two empty lists would pass the comparison above.
  EXPECT_FALSE(seen.events->heard.empty());
}

// The beats place culling around a loop or a blend. In the first case frames 6 to 29 are culled,
// 24 steps of 0.07 s or 1.68 s, longer than the 1 s swing. In the last, "Walk" fires on frame 2
// and the machine is un-culled on frame 4, about 0.14 s into a 0.35 s blend. The labels become
// test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Culling,
    ::testing::Values(
        CullCase{"CulledThroughAWholeLoop",
                 {{3, Beat::Trigger, "Walk"}, {6, Beat::Cull}, {30, Beat::Uncull}},
                 36},
        CullCase{"TransitionFiresWhileCulled",
                 {{2, Beat::Trigger, "Walk"},
                  {4, Beat::Cull},
                  {12, Beat::Trigger, "Stop"},
                  {14, Beat::Uncull}},
                 24},
        // The upper layer starts its blend while the base layer has already moved on this frame.
        CullCase{"SecondLayerBlendsFromThePoseShown",
                 {{1, Beat::Trigger, "Walk"},
                  {5, Beat::Cull},
                  {9, Beat::Trigger, "Wave"},
                  {10, Beat::Uncull}},
                 20},
        CullCase{"BothLayersChangeOnOneCulledFrame",
                 {{0, Beat::Trigger, "Walk"},
                  {3, Beat::Trigger, "Wave"},
                  {6, Beat::Cull},
                  {11, Beat::Trigger, "Stop"},
                  {11, Beat::Trigger, "Rest"},
                  {13, Beat::Uncull}},
                 22},
        CullCase{
            "PlayedWhileCulled", {{2, Beat::Cull}, {5, Beat::Play, "Walk"}, {9, Beat::Uncull}}, 16},
        CullCase{"UnculledInTheMiddleOfABlend",
                 {{1, Beat::Cull},
                  {2, Beat::Trigger, "Walk"},
                  {4, Beat::Uncull},
                  {8, Beat::Cull},
                  {9, Beat::Uncull}},
                 14}),
    [](const ::testing::TestParamInfo<CullCase>& info) { return std::string(info.param.label); });

TEST_F(AnimFixture, CullingADisabledMachineWritesNothingUntilEnabled) {
  // A straight turn from 0 to 90 degrees over one second, so the pitch gives away the clock: 0.5 s
  // reads as 45.
  Write("clips/swing.json", R"({"asset": "AnimationClip", "length": 1,
      "tracks": [{"bone": "Arm", "rotations": [[0, 0, 0, 0], [1, 90, 0, 0]]}]})");
  Write("one.json", R"({"asset": "AnimationController",
      "layers": [{"name": "Base", "states": [{"name": "Swing", "clip": "clips/swing.json"}]}]})");
  SceneObject& body = world.CreateObject("Body");
  SceneObject& arm = world.CreateObject("Arm", &body);
  auto& anim = body.AddComponent<AnimationStateMachine>();
  anim.SetController(Controller("one.json"));
  anim.SetCulled(true);
  // The clock moves to 0.5 s while the arm stays at rest.
  anim.Advance(0.5f);
  EXPECT_NEAR(arm.GetTransform().LocalEulerAngles().x, 0, 1e-4f);
  anim.SetEnabled(false);
  // On an enabled machine this call would write the pose at once; here the machine is disabled
  // first, so the arm must stay at 0.
  anim.SetCulled(false);
  EXPECT_NEAR(arm.GetTransform().LocalEulerAngles().x, 0,
              1e-4f);  // a disabled machine writes nothing
  anim.SetEnabled(true);
  // A zero step adds no time, so the 45 degrees below can only come from the half second counted
  // while culled.
  anim.Advance(0.0f);
  EXPECT_NEAR(arm.GetTransform().LocalEulerAngles().x, 45, 1e-3f);
}

}  // namespace
}  // namespace ql::test
