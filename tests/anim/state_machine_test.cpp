/*
 * Drives an AnimationStateMachine by hand and checks which state is current, how far its clip has
 * run and which angles reach the bones. SetUp writes clips and a controller as JSON, builds a
 * small object hierarchy and binds the controller. Tests then set parameters or call Play, advance
 * a fixed number of frames, and read back state, pose, log or heard events. Parameters act only
 * when a frame is advanced, while Play switches at once. The expected times count the frame that
 * enters a state as part of that state's playing time.
 */
#include <gtest/gtest.h>

#include "tests/anim/anim_fixture.h"

namespace ql::test {
namespace {

// Clips: "still" holds the arm at rest, "swing" rotates it about X by 90 degrees over 1 s.
// The graph: Idle <-> Walk on triggers, any-state Attack and Hurt, bools and floats for
// Run/Crouch, a one-shot Wave that leaves by exit time.
class Machine : public AnimFixture {
 protected:
  // Raw pointers to objects that the fixture's world creates. They are filled in by SetUp and hold
  // only while those objects exist.
  SceneObject* body = nullptr;
  SceneObject* arm = nullptr;
  AnimationStateMachine* anim = nullptr;

  void SetUp() override {
    AnimFixture::SetUp();
    Write(
        "clips/still.json",
        R"({"asset": "AnimationClip", "tracks": [{"bone": "Arm", "rotations": [[0, 0, 0, 0]]}]})");
    // Keys are time followed by X, Y and Z angles. The last key sits at 0.5 s of a 1 s clip, so
    // the arm is already at 90 degrees halfway through the loop.
    Write("clips/swing.json", R"({"asset": "AnimationClip", "length": 1,
        "tracks": [{"bone": "Arm", "rotations": [[0, 0, 0, 0], [0.5, 90, 0, 0]]}],
        "events": [{"time": 0.25, "operation": "Step"}]})");
    // No length is given, so the last key at 0.4 s sets it. The motion is about Z, which keeps it
    // apart from the X swing of the other clip.
    Write("clips/wave.json", R"({"asset": "AnimationClip", "loop": false,
        "tracks": [{"bone": "Arm", "rotations": [[0, 0, 0, 30], [0.4, 0, 0, 60]]}]})");
    // Every blend is 0, so a switch is complete within the frame that takes it. Hurt has toSelf
    // and Attack does not, which is the only difference between the two any-state transitions.
    // Wave returns to Idle without a condition, by exit time alone, and Attack and Hurt have no
    // way out except another any-state transition or Play.
    Write("machine.json", R"({"asset": "AnimationController",
      "parameters": [{"name": "Walk"}, {"name": "Idle"}, {"name": "Attack"}, {"name": "Hurt"}, {"name": "Wave"},
                     {"name": "isRunning", "kind": "Bool"}, {"name": "crouch", "kind": "Float"}],
      "layers": [{"name": "Base", "defaultState": "Idle",
        "states": [{"name": "Idle", "clip": "clips/still.json"}, {"name": "Walk", "clip": "clips/swing.json"},
                   {"name": "Run", "clip": "clips/swing.json", "speed": 2},
                   {"name": "Crouch", "clip": "clips/still.json"}, {"name": "Attack", "clip": "clips/swing.json"},
                   {"name": "Hurt", "clip": "clips/swing.json"}, {"name": "Wave", "clip": "clips/wave.json"}],
        "transitions": [
          {"fromAnyState": true, "to": "Attack", "conditions": [{"parameter": "Attack"}], "blend": 0},
          {"fromAnyState": true, "toSelf": true, "to": "Hurt", "conditions": [{"parameter": "Hurt"}], "blend": 0},
          {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Walk"}], "blend": 0},
          {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Idle"}], "blend": 0},
          {"from": "Idle", "to": "Run", "conditions": [{"parameter": "isRunning", "test": "True"}], "blend": 0},
          {"from": "Run", "to": "Idle", "conditions": [{"parameter": "isRunning", "test": "False"}], "blend": 0},
          {"from": "Idle", "to": "Crouch", "conditions": [{"parameter": "crouch", "test": "Above", "value": 0.5}], "blend": 0},
          {"from": "Crouch", "to": "Idle", "conditions": [{"parameter": "crouch", "test": "Below", "value": 0.5}], "blend": 0},
          {"from": "Idle", "to": "Wave", "conditions": [{"parameter": "Wave"}], "blend": 0},
          {"from": "Wave", "to": "Idle", "exitTime": 1, "blend": 0}]}]})");
    body = &world.CreateObject("Body");
    // Shoulder lies between body and arm so that a layer mask can name a parent and take in the
    // arm below it.
    arm = &world.CreateObject("Arm", &world.CreateObject("Shoulder", body));
    anim = &body->AddComponent<AnimationStateMachine>();
    anim->SetController(Controller("machine.json"));
  }
  // Calls Advance directly, so only the machine moves on. Tests that depend on the world's own
  // update use world.Step instead.
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) anim->Advance(dt);
  }
  // Maps angles above 180 to negative ones, so that 340 reads as -20 and small backward tilts can
  // be compared directly.
  float ArmPitch() const {
    float x = arm->GetTransform().LocalEulerAngles().x;
    return x > 180 ? x - 360 : x;
  }
};

TEST_F(Machine, TriggerIsConsumedByOneTransitionOnly) {
  anim->SetTrigger("Walk");
  EXPECT_TRUE(anim->IsTriggerSet("Walk"));
  Frames(1);
  EXPECT_EQ(anim->CurrentState(), "Walk");
  EXPECT_FALSE(anim->IsTriggerSet("Walk"));
  // Back to Idle; the Walk trigger was used up, so the machine stays in Idle.
  anim->SetTrigger("Idle");
  // Three frames give a leftover Walk trigger time to show itself: Idle would be left again on the
  // frame after it was entered.
  Frames(3);
  EXPECT_EQ(anim->CurrentState(), "Idle");
}

TEST_F(Machine, TriggerWaitsUntilATransitionCanUseItOrItIsReset) {
  anim->SetTrigger("Idle");  // no transition leaves Idle on "Idle"
  Frames(3);
  EXPECT_EQ(anim->CurrentState(), "Idle");
  EXPECT_TRUE(anim->IsTriggerSet("Idle"));
  anim->SetTrigger("Walk");
  Frames(1);
  // One frame takes one transition. "Idle" is still pending when Walk is entered, yet Walk is
  // current until the next frame.
  EXPECT_EQ(anim->CurrentState(), "Walk");
  Frames(1);  // the pending "Idle" now applies
  EXPECT_EQ(anim->CurrentState(), "Idle");

  anim->SetTrigger("Walk");
  // The reset comes before any frame has looked at the trigger, so the transition never sees it.
  anim->ResetTrigger("Walk");
  Frames(3);
  EXPECT_EQ(anim->CurrentState(), "Idle");
  EXPECT_FALSE(anim->IsTriggerSet("Walk"));
}

TEST_F(Machine, AnyStateTransitionsLeaveEveryStateButRestartOnlyWhenAllowed) {
  // Play puts the machine back into the named state each time, because Attack has no transition of
  // its own to leave by. Crouch also checks precedence: the crouch value has not been raised, so
  // Crouch to Idle competes for the same frame and Attack has to win.
  for (const char* from : {"Idle", "Walk", "Crouch"}) {
    SCOPED_TRACE(from);
    ASSERT_TRUE(anim->Play(from));
    anim->SetTrigger("Attack");
    Frames(1);
    EXPECT_EQ(anim->CurrentState(), "Attack");
    EXPECT_FALSE(anim->IsTriggerSet("Attack"));
  }
  // Attack may not restart itself: the trigger stays pending and the clip runs on.
  Frames(2);
  // Attack has run for 0.3 s here, one entering frame plus two. Another frame takes it to 0.4,
  // whereas a restart would drop it to 0.1.
  const float before = anim->NormalizedTime();
  anim->SetTrigger("Attack");
  Frames(1);
  EXPECT_GT(anim->NormalizedTime(), before);
  EXPECT_TRUE(anim->IsTriggerSet("Attack"));
  // Without this reset the pending Attack would fire as soon as Hurt is current and take the
  // machine out of it.
  anim->ResetTrigger("Attack");
  // Hurt may: a second Hurt starts it again.
  anim->SetTrigger("Hurt");
  Frames(3);
  anim->SetTrigger("Hurt");
  Frames(1);
  EXPECT_EQ(anim->CurrentState(), "Hurt");
  // The first Hurt had reached 0.3. Running on would give 0.4, so 0.1 shows a restart that
  // includes the frame it happened in.
  EXPECT_NEAR(anim->NormalizedTime(), 0.1f, 1e-4);
  EXPECT_FALSE(anim->IsTriggerSet("Hurt"));
}

TEST_F(Machine, BoolAndFloatConditionsFollowTheirValues) {
  struct Case {
    const char* what;
    std::function<void(AnimationStateMachine&)> set;
    const char* expected;
  };
  // The cases depend on their order, since each starts in the state the previous one left: Idle,
  // Run, Idle, Idle, Crouch, Idle. The value 0.5 equals the threshold and must not count as above
  // it.
  const Case cases[] = {
      {"bool true runs", [](auto& a) { a.SetBool("isRunning", true); }, "Run"},
      {"bool false returns", [](auto& a) { a.SetBool("isRunning", false); }, "Idle"},
      {"float at the threshold is not above", [](auto& a) { a.SetFloat("crouch", 0.5f); }, "Idle"},
      {"float above crouches", [](auto& a) { a.SetFloat("crouch", 0.9f); }, "Crouch"},
      {"float below stands", [](auto& a) { a.SetFloat("crouch", 0.1f); }, "Idle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set(*anim);
    Frames(1);
    EXPECT_EQ(anim->CurrentState(), c.expected);
  }
  // Unlike a trigger, a bool or float keeps its value after a transition has used it.
  EXPECT_FALSE(anim->GetBool("isRunning"));
  EXPECT_FLOAT_EQ(anim->GetFloat("crouch"), 0.1f);
}

TEST_F(Machine, PlayByNameSwitchesAtOnceAndUnknownNamesAreReported) {
  EXPECT_TRUE(anim->Play("Walk"));
  EXPECT_EQ(anim->CurrentState(), "Walk");
  Frames(5);  // 0.5 s into the swing: the arm is up
  EXPECT_NEAR(ArmPitch(), 90, 0.01);
  EXPECT_TRUE(anim->Play("Walk"));  // already playing: not restarted
  Frames(1);
  // Five frames plus one give 0.6; a restart by the second Play would give 0.1.
  EXPECT_NEAR(anim->NormalizedTime(), 0.6f, 1e-4);

  LogCapture log;
  EXPECT_FALSE(anim->Play("Dance"));
  // The repeated call fails again but must not log again, hence the count of 1 below.
  EXPECT_FALSE(anim->Play("Dance"));
  anim->SetTrigger("Jump");
  anim->SetBool("Walk", true);  // a trigger, not a bool
  EXPECT_EQ(log.Count(LogLevel::Warning, "no state named \"Dance\""), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "no parameter named \"Jump\""), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "\"Walk\" is a Trigger, not a Bool"), 1);
  // None of the rejected calls may disturb the state that is playing.
  EXPECT_EQ(anim->CurrentState(), "Walk");
}

TEST_F(Machine, OneShotStateLeavesByExitTimeAndHoldsItsLastPoseUntilThen) {
  anim->SetTrigger("Wave");
  Frames(1);
  EXPECT_EQ(anim->CurrentState(), "Wave");
  Frames(2);  // 0.3 s of a 0.4 s clip
  EXPECT_EQ(anim->CurrentState(), "Wave");
  // The exit test uses the time reached before the frame: 0.3 of 0.4 s is 0.75, short of exitTime
  // 1. Only the following frame starts past the end and leaves.
  Frames(1, 0.15f);  // 0.45 s: past the end, leaving on the next frame
  EXPECT_EQ(anim->CurrentState(), "Wave");
  // Wrapping instead of holding would put the clip at 0.05 s, with the arm near 34 degrees.
  EXPECT_NEAR(arm->GetTransform().LocalEulerAngles().z, 60, 0.01);  // held at the end
  Frames(1);
  EXPECT_EQ(anim->CurrentState(), "Idle");
}

TEST_F(Machine, BlendCrossFadesFromTheShownPose) {
  // The edited controller is never bound again, so the test relies on Controller returning the
  // same instance SetUp bound and on the machine seeing the change.
  auto c = Controller("machine.json");
  for (AnimTransition& t : c->layers[0].transitions) {
    if (t.to == "Idle" && t.from == "Walk") t.blend = 0.4f;
  }
  anim->Play("Walk");
  Frames(5);  // arm at 90
  anim->SetTrigger("Idle");
  Frames(1);  // 0.1 of 0.4 blended toward rest
  EXPECT_TRUE(anim->InTransition());
  // A quarter of the blend is done, so 90 x (1 - 0.25) = 67.5. The frame that starts the blend
  // already counts toward it.
  EXPECT_NEAR(ArmPitch(), 67.5f, 0.5f);
  Frames(3);
  EXPECT_FALSE(anim->InTransition());
  EXPECT_NEAR(ArmPitch(), 0, 0.01f);
}

TEST_F(Machine, DisabledMachineStopsWritingPoses) {
  anim->Play("Walk");
  // Stepping the world, not calling Advance, is what brings the enabled flag into play.
  world.Step(0.1f);
  world.Step(0.1f);
  const float moving = ArmPitch();
  EXPECT_GT(moving, 1);
  anim->SetEnabled(false);
  arm->GetTransform().SetLocalEulerAngles({-20, 0, 0});  // someone else (a ragdoll) drives it
  for (int i = 0; i < 5; ++i) world.Step(0.1f);
  EXPECT_NEAR(ArmPitch(), -20, 1e-3);
  anim->SetEnabled(true);
  world.Step(0.1f);
  EXPECT_NE(ArmPitch(), -20);
}

TEST_F(Machine, SpeedScalesPlayback) {
  anim->SetSpeed(0.5f);
  anim->SetBool("isRunning", true);
  // Each frame moves the clip by 0.1 x 2 x 0.5 = 0.1 s, including the first, which enters Run.
  Frames(5);  // 0.5 s at state speed 2 x 0.5: half a second of clip
  EXPECT_EQ(anim->CurrentState(), "Run");
  EXPECT_NEAR(anim->NormalizedTime(), 0.5f, 1e-4);
  // A negative speed is clamped to 0, so playback can stop but not run backwards.
  anim->SetSpeed(-3);
  EXPECT_EQ(anim->Speed(), 0);
}

// Records each event before answering, so events it declines are still in the list. The return
// value tells the machine whether the event was handled.
struct Listener : Component, AnimationEventReceiver {
  std::vector<std::string> heard;
  bool answers = true;
  bool OnAnimationEvent(std::string_view operation) override {
    heard.emplace_back(operation);
    return answers;
  }
};

TEST_F(Machine, ClipEventFiresOncePerLoopOnTheAnimatedObject) {
  auto& listener = body->AddComponent<Listener>();
  anim->Play("Walk");  // swing: 1 s loop, "Step" at 0.25
  struct Case {
    float dt;
    int frames;
    int expected;
  };
  // Small frames, frames landing exactly on the event, and frames longer than a loop.
  const Case cases[] = {{0.05f, 60, 3}, {0.25f, 12, 3}, {2.5f, 1, 3}, {0.1f, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    // Play does not restart the state already playing, so going through Idle is what puts Walk
    // back at time 0.
    anim->Play("Idle");
    anim->Play("Walk");
    listener.heard.clear();
    Frames(c.frames, c.dt);
    EXPECT_EQ(static_cast<int>(listener.heard.size()), c.expected);
  }
  for (const std::string& e : listener.heard) EXPECT_EQ(e, "Step");
}

TEST_F(Machine, EventWithoutReceiverIsReportedOnceAndReceiversMayDestroyThemselves) {
  auto& listener = body->AddComponent<Listener>();
  // A receiver that returns false counts as no receiver: it hears all three events of the 3 s, and
  // the warning still appears once.
  listener.answers = false;
  LogCapture log;
  anim->Play("Walk");
  Frames(30);
  EXPECT_EQ(log.Count(LogLevel::Warning, "\"Step\" on \"Body\" has no receiver"), 1);
  EXPECT_EQ(listener.heard.size(), 3u);
  world.Destroy(listener);
  world.Step(0.01f);
  Frames(30);  // no receiver left: no crash, still one report
  // The single report also holds when the reason changes from a receiver that declines to none at
  // all.
  EXPECT_EQ(log.Count(LogLevel::Warning, "has no receiver"), 1);
}

TEST_F(Machine, ControllerThatFailsValidationNeverPlays) {
  // Each fault is independent, so one load has to collect them all instead of stopping at the
  // first.
  Write("broken.json", R"({"asset": "AnimationController", "parameters": [{"name": "Go"}],
      "layers": [{"defaultState": "Nowhere", "states": [{"name": "A", "speed": -1}],
        "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Go", "test": "True"}]},
                        {"from": "Z", "to": "A", "conditions": [{"parameter": "Missing"}]},
                        {"from": "A", "to": "A"}]}]})");
  // The loader runs the controller's checks, so the validator lists what would stop it.
  EXPECT_FALSE(library->Asset<AnimationController>("broken.json"));
  std::vector<std::string> problems;
  for (const DataProblem& p : library->Problems()) problems.push_back(p.ToString());
  const char* expected[] = {
      "layers[0].states[0].speed: must be 0 or more",
      "layers[0].defaultState: no state named \"Nowhere\"",
      "layers[0].transitions[0].to: no state named \"B\"",
      "layers[0].transitions[0].conditions[0].test: \"True\" does not apply to the Trigger "
      "parameter \"Go\"",
      "layers[0].transitions[1].from: no state named \"Z\"",
      "layers[0].transitions[1].conditions[0].parameter: no parameter named \"Missing\"",
      "layers[0].transitions[2]: a transition without conditions needs an exitTime",
  };
  // Joining the problems makes the search independent of their order and lets a failure print the
  // whole list.
  std::string all;
  for (const auto& p : problems) all += p + "\n";
  for (const char* e : expected) EXPECT_NE(all.find(e), std::string::npos) << e << "\nin:\n" << all;

  // A controller made in code gets the same checks when it is bound.
  auto broken = std::make_shared<AnimationController>();
  broken->layers.emplace_back();
  broken->layers[0].defaultState = "Nowhere";
  broken->layers[0].states.emplace_back();
  broken->layers[0].states[0].name = "A";
  LogCapture log;
  auto& other = world.CreateObject("Other").AddComponent<AnimationStateMachine>();
  other.SetController(broken);
  // State "A" exists, but the bad defaultState rejects the whole controller, so nothing in it can
  // be played. Advance must still cope with a machine left in that condition.
  EXPECT_FALSE(other.Play("A"));
  other.Advance(0.1f);
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "Animation controller of \"Other\": layers[0].defaultState"));
}

TEST_F(Machine, UpperLayerOverridesOnlyTheBonesOfItsMask) {
  Write("clips/legs.json", R"({"asset": "AnimationClip", "tracks": [
      {"bone": "Arm", "rotations": [[0, 10, 0, 0]]}, {"bone": "Leg", "rotations": [[0, 20, 0, 0]]}]})");
  // Aim also turns the leg, to 80 degrees, so a mask that let it through would show up against the
  // base layer's 20.
  Write("clips/aim.json", R"({"asset": "AnimationClip", "tracks": [
      {"bone": "Arm", "rotations": [[0, -45, 0, 0]]}, {"bone": "Leg", "rotations": [[0, 80, 0, 0]]}]})");
  // Neither layer names a defaultState, so each starts in the first state of its list: Run below
  // and Empty above.
  Write("layered.json", R"({"asset": "AnimationController", "parameters": [{"name": "Aim"}],
      "layers": [{"name": "Base", "states": [{"name": "Run", "clip": "clips/legs.json"}]},
                 {"name": "Upper", "mask": ["Shoulder"], "states": [{"name": "Empty"}, {"name": "Aim", "clip": "clips/aim.json"}],
                  "transitions": [{"fromAnyState": true, "to": "Aim", "conditions": [{"parameter": "Aim"}], "blend": 0}]}]})");
  SceneObject& leg = world.CreateObject("Leg", body);
  anim->SetController(Controller("layered.json"));
  Frames(1);
  EXPECT_NEAR(ArmPitch(), 10, 0.01);  // an empty upper state passes the base through
  EXPECT_NEAR(leg.GetTransform().LocalEulerAngles().x, 20, 0.01);
  anim->SetTrigger("Aim");
  Frames(1);
  // Layer 1 is Upper, by its position in the controller. The trigger belongs to the controller as
  // a whole and reaches this layer's transition.
  EXPECT_EQ(anim->CurrentState(1), "Aim");
  EXPECT_NEAR(ArmPitch(), -45, 0.01);
  EXPECT_NEAR(leg.GetTransform().LocalEulerAngles().x, 20, 0.01);  // outside the mask
}

}  // namespace
}  // namespace ql::test
