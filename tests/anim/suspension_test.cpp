// A suspended state machine gets no frames and writes nothing; resumed, its clocks catch up on
// the game time it missed in one step, wherever in a frame the suspension began and ended, so
// that a looping clip stands where a twin that was never suspended stands.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/anim/anim_fixture.h"

namespace ql::test {
namespace {

// Where in a frame a suspension begins or ends: between frames, or from another object's hook
// (a physics step, an Update that runs before the animators', a LateUpdate as the level's own
// suspension does).
enum class When { BetweenFrames, FixedUpdate, EarlyUpdate, LateUpdate };

// Suspends or resumes its target from the hook asked for, in the next frame.
class Director : public Component {
 public:
  SceneObject* target = nullptr;
  std::optional<bool> pending[4];  // by When: suspend (true) or resume (false)

  void FixedUpdate() override { Act(When::FixedUpdate); }
  void Update() override { Act(When::EarlyUpdate); }
  void LateUpdate() override { Act(When::LateUpdate); }

 private:
  void Act(When hook) {
    std::optional<bool>& what = pending[static_cast<int>(hook)];
    if (!what) return;
    target->SetSuspended(*what);
    what.reset();
  }
};

struct Beat {
  int frame;
  enum Kind { Suspend, Resume, Trigger, TimeScale } kind;
  When when = When::BetweenFrames;
  float scale = 1;
};

struct SuspendCase {
  const char* label;
  std::vector<Beat> beats;
  int frames;
};

std::ostream& operator<<(std::ostream& out, const SuspendCase& c) {
  return out << c.label;
}

// One looping walk (arm and leg rotations, a leg offset, a "Step" event each loop) entered by
// a blended transition. The director goes live first, so its Update runs before the
// animators'.
class Suspending : public AnimFixture, public ::testing::WithParamInterface<SuspendCase> {
 protected:
  static constexpr float kDt = 0.05f;
  struct Pose {
    Quat arm, leg;
    Vec3 legAt;
    bool operator==(const Pose&) const = default;
  };
  Director* director = nullptr;
  ArmAndLeg twin, paused;

  void SetUp() override {
    AnimFixture::SetUp();
    world.Time().SetFixedDeltaTime(0.02f);  // at least two physics steps a frame
    WriteStillAndSwing(0.23f);
    Write("machine.json", R"({"asset": "AnimationController", "parameters": [{"name": "Walk"}],
      "layers": [{"name": "Base", "defaultState": "Idle",
         "states": [{"name": "Idle", "clip": "clips/still.json"}, {"name": "Walk", "clip": "clips/swing.json"}],
         "transitions": [{"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Walk"}], "blend": 0.35}]}]})");
    director = &world.CreateObject("Director").AddComponent<Director>();
    twin = MakeArmAndLeg("Twin", "machine.json");
    paused = MakeArmAndLeg("Paused", "machine.json");
    director->target = paused.body;
  }

  static Pose PoseOf(const ArmAndLeg& c) {
    return {c.arm->GetTransform().LocalRotation(), c.leg->GetTransform().LocalRotation(),
            c.leg->GetTransform().LocalPosition()};
  }

  void SetSuspended(bool suspended, When when) {
    if (when == When::BetweenFrames) {
      paused.body->SetSuspended(suspended);
    } else {
      director->pending[static_cast<int>(when)] = suspended;
    }
  }
};

TEST_P(Suspending, ResumedPoseMatchesATwinNeverSuspended) {
  const SuspendCase& c = GetParam();
  int suspendedFrames = 0;
  for (int frame = 0; frame < c.frames; ++frame) {
    for (const Beat& b : c.beats) {
      if (b.frame != frame) continue;
      switch (b.kind) {
        case Beat::Suspend:
        case Beat::Resume:
          SetSuspended(b.kind == Beat::Suspend, b.when);
          break;
        case Beat::Trigger:
          twin.anim->SetTrigger("Walk");
          paused.anim->SetTrigger("Walk");
          break;
        case Beat::TimeScale:
          world.Time().SetTimeScale(b.scale);
          break;
      }
    }
    const bool suspendedBefore = paused.anim->IsSuspended();
    const Pose before = PoseOf(paused);
    const std::size_t heardBefore = paused.events->heard.size();
    world.Step(kDt);
    if (paused.anim->IsSuspended()) {
      if (!suspendedBefore) continue;
      // A whole frame suspended: nothing written, nothing raised.
      ++suspendedFrames;
      EXPECT_TRUE(PoseOf(paused) == before) << "frame " << frame;
      EXPECT_EQ(paused.events->heard.size(), heardBefore) << "frame " << frame;
    } else {
      ExpectSamePose(twin, paused, frame, 1e-4f);
      EXPECT_EQ(twin.anim->CurrentState(), paused.anim->CurrentState()) << "frame " << frame;
      EXPECT_EQ(twin.anim->InTransition(), paused.anim->InTransition()) << "frame " << frame;
    }
  }
  EXPECT_GT(suspendedFrames, 0);
  EXPECT_FALSE(paused.anim->IsSuspended());
  // Every loop's step, the ones passed while suspended raised on resuming.
  EXPECT_EQ(paused.events->heard, twin.events->heard);
  EXPECT_GE(twin.events->heard.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Suspending,
    ::testing::Values(SuspendCase{"BetweenFrames",
                                  {{1, Beat::Trigger}, {12, Beat::Suspend}, {50, Beat::Resume}},
                                  70},
                      SuspendCase{"FromLateUpdate",
                                  {{1, Beat::Trigger},
                                   {12, Beat::Suspend, When::LateUpdate},
                                   {50, Beat::Resume, When::LateUpdate}},
                                  70},
                      SuspendCase{"FromAnUpdateBeforeTheAnimators",
                                  {{1, Beat::Trigger},
                                   {12, Beat::Suspend, When::EarlyUpdate},
                                   {50, Beat::Resume, When::EarlyUpdate}},
                                  70},
                      SuspendCase{"FromPhysicsSteps",
                                  {{1, Beat::Trigger},
                                   {12, Beat::Suspend, When::FixedUpdate},
                                   {50, Beat::Resume, When::FixedUpdate}},
                                  70},
                      SuspendCase{"SuspendedLateResumedInAPhysicsStep",
                                  {{1, Beat::Trigger},
                                   {12, Beat::Suspend, When::LateUpdate},
                                   {50, Beat::Resume, When::FixedUpdate}},
                                  70},
                      SuspendCase{"SuspendedInAPhysicsStepResumedLate",
                                  {{1, Beat::Trigger},
                                   {12, Beat::Suspend, When::FixedUpdate},
                                   {50, Beat::Resume, When::LateUpdate}},
                                  70},
                      SuspendCase{"SuspendedBeforeTheAnimatorsResumedBetweenFrames",
                                  {{1, Beat::Trigger},
                                   {12, Beat::Suspend, When::EarlyUpdate},
                                   {50, Beat::Resume, When::BetweenFrames}},
                                  70},
                      // The transition's blend (0.35 s) is under way when the clocks stop.
                      SuspendCase{"InTheMiddleOfABlend",
                                  {{3, Beat::Trigger},
                                   {5, Beat::Suspend, When::LateUpdate},
                                   {40, Beat::Resume, When::LateUpdate}},
                                  60},
                      SuspendCase{"TimeSlowedWhileSuspended",
                                  {{1, Beat::Trigger},
                                   {10, Beat::Suspend, When::LateUpdate},
                                   {20, Beat::TimeScale, When::BetweenFrames, 0.3f},
                                   {45, Beat::TimeScale, When::BetweenFrames, 1},
                                   {60, Beat::Resume, When::LateUpdate}},
                                  80},
                      SuspendCase{"TwiceOver",
                                  {{1, Beat::Trigger},
                                   {8, Beat::Suspend, When::FixedUpdate},
                                   {15, Beat::Resume, When::LateUpdate},
                                   {22, Beat::Suspend, When::LateUpdate},
                                   {61, Beat::Resume, When::EarlyUpdate}},
                                  80}),
    [](const ::testing::TestParamInfo<SuspendCase>& info) {
      return std::string(info.param.label);
    });

// A character culled (nobody sees it) and then suspended stays culled when resumed: its
// clocks catch up, but the bones keep the pose they were culled with until it is seen again,
// and then show at once what the twin shows.
TEST_F(Suspending, ResumingACulledMachineKeepsItCulled) {
  twin.anim->SetTrigger("Walk");
  paused.anim->SetTrigger("Walk");
  for (int i = 0; i < 10; ++i) world.Step(kDt);
  paused.anim->SetCulled(true);
  const Pose culledWith = PoseOf(paused);
  paused.body->SetSuspended(true);
  for (int i = 0; i < 23; ++i) world.Step(kDt);
  paused.body->SetSuspended(false);
  EXPECT_TRUE(paused.anim->IsCulled());
  EXPECT_TRUE(PoseOf(paused) == culledWith) << "the catch-up writes nothing";
  for (int i = 0; i < 5; ++i) world.Step(kDt);
  EXPECT_TRUE(PoseOf(paused) == culledWith) << "nor do the frames after it";
  paused.anim->SetCulled(false);
  ExpectSamePose(twin, paused, 38, 1e-4f);
  world.Step(kDt);
  ExpectSamePose(twin, paused, 39, 1e-4f);
  EXPECT_EQ(paused.events->heard, twin.events->heard);
}

// The steps a walk passes while its character is suspended are raised when it resumes: all of
// them after a short absence, a small burst after an hour (not one per loop, which would have a
// gunner fire thousands of shots at once). After either, the walk steps on in time with the twin.
TEST_F(Suspending, StepsPassedWhileSuspendedAreRaisedOnResumingBoundedly) {
  struct Case {
    const char* what;
    double seconds;
  };
  const Case cases[] = {{"a few loops", 3.3}, {"an hour", 3600.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    twin.anim->SetTrigger("Walk");
    paused.anim->SetTrigger("Walk");
    for (int i = 0; i < 8; ++i) world.Step(kDt);
    paused.body->SetSuspended(true);
    twin.events->heard.clear();
    paused.events->heard.clear();
    // Long frames for the long absence (the twin's frames are bounded alike, so only the
    // paused one's count is judged there).
    world.Time().SetMaximumDeltaTime(c.seconds > 100 ? 120.0f : 1.0f / 3);
    const float frame = c.seconds > 100 ? 100.0f : kDt;
    const double until = world.Time().Time() + c.seconds;
    while (world.Time().Time() < until - 1e-6) world.Step(frame);
    EXPECT_TRUE(paused.events->heard.empty()) << "nothing raised while suspended";
    world.Time().SetMaximumDeltaTime(1.0f / 3);
    paused.body->SetSuspended(false);
    const std::size_t raised = paused.events->heard.size();
    if (c.seconds < 100) {
      EXPECT_EQ(raised, twin.events->heard.size());
      EXPECT_GE(raised, 3u);
    } else {
      EXPECT_GE(raised, 1u);
      EXPECT_LE(raised, 16u);
    }
    twin.events->heard.clear();
    paused.events->heard.clear();
    for (int i = 0; i < 45; ++i) {
      world.Step(kDt);
      ExpectSamePose(twin, paused, i, 1e-4f);
      EXPECT_EQ(paused.events->heard.size(), twin.events->heard.size()) << "frame " << i;
    }
    EXPECT_FALSE(twin.events->heard.empty());
  }
}

}  // namespace
}  // namespace ql::test
