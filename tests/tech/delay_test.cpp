/*
 * Drives delayers made by DelayManager through a simulated world and checks when they fire, which
 * callbacks they call and in what order, and which calls they refuse in each state. A fixture test
 * creates a delayer, configures it, hooks its callbacks and then steps the world, so time passes
 * only when the test asks for it. Callback names collect in one shared list, which turns a
 * question of order into a list comparison. A delay that runs out completes on a tick, one second
 * apart by default, so several expected times follow from the tick interval and not from the delay
 * alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/tech/delay_manager.h"

namespace ql::KestrelPackages::Tech {
namespace {

// A world stepped in frames of one physics step, so the delayers' physics-step clock reads
// the frame's time; a binary fraction keeps the sums exact.
struct DelayWorld : ::testing::Test {
  static constexpr float kFrame = 1.0f / 64;
  World world;
  std::vector<std::string> calls;

  void SetUp() override { world.Time().SetFixedDeltaTime(kFrame); }

  // Unscaled, so durations are measured in real time even when a test slows the world down.
  double Now() const { return world.Time().UnscaledTime(); }
  void RunFor(double seconds) {
    // Ending half a frame early keeps rounding from adding a frame: 5 s is 320 frames with the
    // bound at 319.5, and 0.2 s is 12.8 frames, which runs 13.
    const double end = Now() + seconds - kFrame / 2;
    while (Now() < end) world.Step(kFrame);
  }
  // Runs until the flag is set (at most limit seconds); the real time it took.
  double RunUntil(const bool& flag, double limit = 30) {
    // The flag comes by reference because a callback sets it while the world steps; a copy would
    // never change here.
    const double start = Now();
    while (!flag && Now() - start < limit) world.Step(kFrame);
    // When the limit runs out this is about the limit itself, so a delayer that never fires breaks
    // the caller's upper bound instead of hanging the test.
    return Now() - start;
  }
  // Every journalled delayer appends to the same list, so a test that journals a second one clears
  // calls first.
  void Journal(Delay& d) {
    d.OnDelayCompleted.Add([this] { calls.push_back("completed"); });
    d.OnDelaySkipped.Add([this] { calls.push_back("skipped"); });
    d.OnDelayCancelled.Add([this] { calls.push_back("cancelled"); });
  }
};

struct FiringCase {
  // Becomes the last part of the generated test name, so it has to be unique and made of letters
  // and digits.
  const char* name;
  float delay;
  float interval;
  float worldTimeScale;
  TimeScale clock;
  // Real time to the completion. A tick resumes at the first frame at or after its wait,
  // so fine ticks may each run a frame late.
  double earliest, latest;
};

struct DelayFiring : DelayWorld, ::testing::WithParamInterface<FiringCase> {};

TEST_P(DelayFiring, FiresAtTheFirstTickAtOrAfterItsEnd) {
  const FiringCase& c = GetParam();
  world.Time().SetTimeScale(c.worldTimeScale);
  bool fired = false;
  Delay* delay = DelayManager::CreateDelayer(c.delay);
  ASSERT_NE(delay, nullptr);
  delay->Timescale(c.clock).Frequency(c.interval).Begin();
  delay->OnDelayCompleted.Add([&] { fired = true; });
  const double took = RunUntil(fired);
  EXPECT_GE(took, c.earliest);
  EXPECT_LE(took, c.latest);
  // The removal is looked for one frame after the completion, not in the frame that fired.
  world.Step(kFrame);
  EXPECT_EQ(world.FindAll<Delay>().size(), 0u) << "a completed delayer removes its object";
}

// With a 1 s tick, a 0.3 s delay is first found over at 1 s and a 2.5 s delay at 3 s. With a 0.1 s
// tick, each wait of 6.4 frames takes 7, so 0.3 s fires after 21 frames, about 0.33 s. At half
// speed, 1 s on the scaled clock lasts 2 s of real time, while the unscaled clock still needs
// about 1 s.
INSTANTIATE_TEST_SUITE_P(
    Tech, DelayFiring,
    ::testing::Values(FiringCase{"ShortDelayWaitsForTheDefaultOneSecondTick", 0.3f, 1.0f, 1,
                                 TimeScale::Unscaled, 0.99, 1.02},
                      FiringCase{"ShortDelayWithFineTicksFiresOnTime", 0.3f, 0.1f, 1,
                                 TimeScale::Unscaled, 0.3, 0.36},
                      FiringCase{"LongDelayFiresAtTheTickAfterItsEnd", 2.5f, 1.0f, 1,
                                 TimeScale::Unscaled, 2.99, 3.02},
                      FiringCase{"ScaledClockStretchesUnderSlowMotion", 1.0f, 0.1f, 0.5f,
                                 TimeScale::Scaled, 2.0, 2.25},
                      FiringCase{"UnscaledClockIgnoresSlowMotion", 1.0f, 0.1f, 0.5f,
                                 TimeScale::Unscaled, 1.0, 1.12}),
    [](const ::testing::TestParamInfo<FiringCase>& info) { return std::string(info.param.name); });

TEST_F(DelayWorld, PauseBanksTheElapsedTimeAndResumeCarriesOn) {
  bool fired = false;
  Delay& delay = *DelayManager::CreateDelayer(10);
  delay.Frequency(0.5f).Begin();
  delay.OnDelayCompleted.Add([&] { fired = true; });
  RunFor(5);
  delay.Pause();
  EXPECT_EQ(delay.State(), DelayState::Paused);
  EXPECT_EQ(delay.Object().Name().rfind("Delayer Paused At : ", 0), 0u) << delay.Object().Name();
  // The prefix is 20 characters long, so the number starts at index 20. Halfway through a 10 s
  // delay, elapsed and remaining time are both 5.
  EXPECT_NEAR(std::stof(delay.Object().Name().substr(20)), 5.0f, 0.05f);
  RunFor(5);
  EXPECT_FALSE(fired);
  EXPECT_NEAR(delay.TotalElapsedTime(), 5.0f, 0.05f) << "banked, and the pause does not count";
  EXPECT_NEAR(delay.RemainingTime(), 5.0f, 0.05f);
  delay.Resume();
  EXPECT_EQ(delay.State(), DelayState::Running);
  EXPECT_NEAR(RunUntil(fired), 5.0, 0.05) << "10 s of clock time after the start, plus the pause";
}

// Walks one delayer through its states and makes the calls that do not fit each one. After a
// refusal the state and the remaining time are read again, to show that the call had no side
// effect.
TEST_F(DelayWorld, StartingOrResumingOutOfTurnIsRefusedAndChangesNothing) {
  Delay& delay = *DelayManager::CreateDelayer(3);
  LogCapture log;
  delay.Resume();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Delayer can't resume, it's not paused)"));
  EXPECT_EQ(delay.State(), DelayState::WaitToStart);
  delay.Pause();
  EXPECT_EQ(delay.State(), DelayState::WaitToStart) << "nothing to bank before it runs";
  delay.Begin();
  RunFor(1);
  // Drops the error of the first Resume, so the counts below cover only the calls made from here
  // on.
  log.Clear();
  delay.Resume();
  delay.Begin();
  EXPECT_EQ(log.Count(LogLevel::Error, "Delayer can't resume, it's not paused)"), 1);
  EXPECT_EQ(
      log.Count(LogLevel::Error, "Delayer can't start (it's either ended or already running)"), 1);
  EXPECT_EQ(delay.State(), DelayState::Running);
  // One of the three seconds has run; a refused Begin that restarted the clock would show 3 here.
  EXPECT_NEAR(delay.RemainingTime(), 2.0f, 0.05f);

  delay.Pause();
  delay.Pause();
  // Banking the same second twice would leave 1.
  EXPECT_NEAR(delay.RemainingTime(), 2.0f, 0.05f) << "a second pause banks nothing more";
  delay.End();
  delay.Begin();
  // Two, because the log still holds the refusal from the Begin made while running.
  EXPECT_EQ(
      log.Count(LogLevel::Error, "Delayer can't start (it's either ended or already running)"), 2);
  EXPECT_EQ(delay.State(), DelayState::End);
}

TEST_F(DelayWorld, TheTimeScaleIsFixedWhileRunning) {
  Delay& delay = *DelayManager::CreateDelayer(3);
  delay.Timescale(TimeScale::Scaled);
  EXPECT_EQ(delay.ScaleTime(), TimeScale::Scaled);
  delay.Begin();
  LogCapture log;
  delay.Timescale(TimeScale::Unscaled);
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "Can't modify Delay's timescale while timer is running."));
  EXPECT_EQ(delay.ScaleTime(), TimeScale::Scaled);
  // Pausing is enough to unlock the setting; the delayer need not end first.
  delay.Pause().Timescale(TimeScale::Unscaled);
  EXPECT_EQ(delay.ScaleTime(), TimeScale::Unscaled);
}

TEST_F(DelayWorld, TheObjectIsNamedAfterTheDelayersState) {
  Delay& delay = *DelayManager::CreateDelayer(0.3f);
  SceneObject& object = delay.Object();
  EXPECT_EQ(object.Name(), "Delayer : Pending");
  delay.SetState(DelayState::Undefined);
  // A state set through SetState gives a name without the colon, unlike the name the delayer is
  // created with.
  EXPECT_EQ(object.Name(), "Delayer Pending");
  delay.SetState(DelayState::WaitToStart);
  EXPECT_EQ(object.Name(), "Delayer Pending");
  std::vector<float> ticks;
  // Hooked before Begin, because the first report is expected without any frame having run.
  delay.OnDelayRunning.Add([&](float remaining) { ticks.push_back(remaining); });
  delay.Begin();
  EXPECT_EQ(object.Name(), "Delayer Running : 0.3");
  delay.Pause();
  // No time has passed, so the 0.3 in this name is the time remaining, not the time elapsed.
  EXPECT_EQ(object.Name(), "Delayer Paused At : 0.3");
  delay.End();
  EXPECT_EQ(object.Name(), "Delayer Ended");
  // Two seconds cover more than one default tick, so a delayer still ticking after End would add
  // to the list.
  RunFor(2);
  EXPECT_FALSE(object.IsDestroyed()) << "an ended delayer keeps its object";
  EXPECT_EQ(ticks, std::vector<float>{0.3f});
}

TEST_F(DelayWorld, EveryTickReportsTheRemainingTime) {
  Delay& delay = *DelayManager::CreateDelayer(3);
  std::vector<float> ticks;
  delay.OnDelayRunning.Add([&](float remaining) { ticks.push_back(remaining); });
  delay.Begin();
  RunFor(4);
  // Reports come at about 0, 1 and 2 s; the tick at 3 s completes the delayer instead of
  // reporting.
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_NEAR(ticks[0], 3.0f, 1e-4f);
  EXPECT_NEAR(ticks[1], 2.0f, 0.03f);
  EXPECT_NEAR(ticks[2], 1.0f, 0.03f);
}

TEST_F(DelayWorld, SkipCompletesAtOnceAndCancelCallsOnlyItsCallback) {
  Delay& skipped = *DelayManager::CreateDelayer(5);
  Journal(skipped);
  skipped.Begin();
  skipped.Skip();
  EXPECT_EQ(calls, (std::vector<std::string>{"skipped", "completed"}));
  // Read before the world steps again, since a completed delayer's object is removed as frames
  // run.
  EXPECT_EQ(skipped.State(), DelayState::End);
  skipped.Skip();
  skipped.Cancel();
  EXPECT_EQ(calls.size(), 2u) << "a finished delayer never fires again";

  calls.clear();
  bool acted = false;
  DelayAction& cancelled = *DelayManager::CreateDelayer([&] { acted = true; }, 0.1f);
  Journal(cancelled);
  cancelled.Frequency(0.05f).Begin();
  cancelled.Cancel();
  // Ten times the delay, so the action would have run by now if cancelling had not stopped it.
  RunFor(1);
  EXPECT_EQ(calls, std::vector<std::string>{"cancelled"});
  EXPECT_FALSE(acted);
  EXPECT_TRUE(world.FindAll<Delay>().empty());
}

TEST_F(DelayWorld, PredicatesArePolledEveryFrameEvenBeforeBegin) {
  bool skip = false;
  bool cancel = false;
  Delay& a = *DelayManager::CreateDelayer(100);
  Journal(a);
  // The delay of 100 s cannot run out during the test, so whatever is journalled comes from the
  // predicate.
  a.SkipIf([&] { return skip; });
  RunFor(0.2);
  EXPECT_TRUE(calls.empty());
  skip = true;
  world.Step(kFrame);
  EXPECT_EQ(calls, (std::vector<std::string>{"skipped", "completed"})) << "never begun";

  calls.clear();
  Delay& b = *DelayManager::CreateDelayer(100);
  Journal(b);
  // Both predicates read the same flag and turn true in the same frame, which leaves the polling
  // order to decide the outcome.
  b.CancelIf([&] { return cancel; }).SkipIf([&] { return cancel; }).Begin();
  RunFor(0.2);
  cancel = true;
  world.Step(kFrame);
  EXPECT_EQ(calls, (std::vector<std::string>{"skipped", "completed"}))
      << "skip is polled first; the finished delayer is then not cancelled";
}

TEST_F(DelayWorld, ADelayActionCompletesBeforeItsActionRuns) {
  DelayAction& delayer = *ExtendedAction::Delay([&] { calls.push_back("action"); }, 0.2f);
  EXPECT_EQ(delayer.Object().Name(), "Delayer : Pending");
  EXPECT_EQ(delayer.State(), DelayState::WaitToStart) << "not started by its maker";
  Journal(delayer);
  delayer.OnActionStart.Add([&] { calls.push_back("start"); });
  delayer.OnActionCompleted.Add([&] { calls.push_back("done"); });
  RunFor(0.5);
  EXPECT_TRUE(calls.empty());
  // The finer tick matters: at the default of one second, nothing would fire within the 0.5 s that
  // follow.
  delayer.Frequency(0.1f).Begin();
  RunFor(0.5);
  EXPECT_EQ(calls, (std::vector<std::string>{"completed", "start", "action", "done"}));
  EXPECT_TRUE(world.FindAll<Delay>().empty());
}

TEST_F(DelayWorld, AMulticastActionIsWrappedIntoOne) {
  CallbackList<> list;
  list.Add([&] { calls.push_back("first"); });
  list.Add([&] { calls.push_back("second"); });
  // The empty action and the zero delay are placeholders that SetAction and SetDelay replace
  // before Begin.
  DelayAction& delayer = *DelayManager::CreateDelayer([] {}, 0);
  delayer.SetAction(list).SetDelay(0.1f).Begin();
  // No Frequency is set, so the 0.1 s delay fires at the default tick, about 1 s in.
  RunFor(1.2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

// A plain TEST, because the DelayWorld fixture would bring a world with it.
TEST(DelayManagerWithoutWorld, ReportsThatItHasNowhereToPutADelayer) {
  LogCapture log;
  EXPECT_EQ(DelayManager::CreateDelayer(1), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "A delayer needs a running world"));
}

}  // namespace
}  // namespace ql::KestrelPackages::Tech
