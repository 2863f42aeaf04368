/*
 * Drives the input service with injected mouse and touch events and checks the pointer flags, the
 * finger list and the order of notifications. An injected event only waits in the service until
 * the next `Step` delivers it, so a test injects, steps and then looks. Frames count from 1, so
 * `NotesOf(3)` is what the third step delivered. The pointer shows at most one press or release
 * per frame, and events that would break this are held back to later frames.
 */
#include "tests/input/input_fixture.h"

namespace ql::test {
namespace {

using PointerAndFingers = InputFixture;

TEST_F(PointerAndFingers, PointerIsPressedForOneFrameHeldUntilReleasedAndReleasedForOneFrame) {
  const Vec2 a(10, 20), b(30, 40);
  input.InjectDown(InputSource::Mouse, 0, a);
  EXPECT_EQ(PointerFlags(), "---") << "nothing changes before the frame delivers it";
  Step();
  EXPECT_EQ(PointerFlags(), "PH-");
  EXPECT_EQ(input.PointerPosition(), a);
  input.InjectMove(InputSource::Mouse, 0, b);
  Step();
  EXPECT_EQ(PointerFlags(), "-H-");
  EXPECT_EQ(input.PointerPosition(), b);
  Step();
  EXPECT_EQ(PointerFlags(), "-H-");
  input.InjectUp(InputSource::Mouse, 0, b);
  Step();
  EXPECT_EQ(PointerFlags(), "--R");
  Step();
  EXPECT_EQ(PointerFlags(), "---");
}

// Four events for the pointer's finger need four frames, one flag change each, so that code
// polling the flags once a frame misses neither tap. The fifth frame is idle.
TEST_F(PointerAndFingers, ATapShorterThanAFrameIsSeenPressedThenReleasedInTheNextFrame) {
  // Down, up and down again all arrive between two frames.
  input.InjectDown(InputSource::Touch, 7, {1, 1});
  input.InjectUp(InputSource::Touch, 7, {1, 1});
  input.InjectDown(InputSource::Touch, 7, {2, 2});
  input.InjectUp(InputSource::Touch, 7, {2, 2});
  std::vector<std::string> flags;
  for (int i = 0; i < 5; ++i) {
    Step();
    flags.push_back(PointerFlags());
  }
  EXPECT_EQ(flags, (std::vector<std::string>{"PH-", "--R", "PH-", "--R", "---"}));
  EXPECT_EQ(NotesOf(), "down 0, update 0, up 0, down 0, update 0, up 0");
  // `notes[3]` is the second down. Its start position is its own, not that of the first tap,
  // although both used touch 7.
  EXPECT_EQ(notes[3].finger.startScreenPosition, Vec2(2, 2));
}

// A finger that goes down also gets its update in the same frame, while one that rises gets none.
// The touch ids 100 and 200 show up as finger ids 0 and 1.
TEST_F(PointerAndFingers, EveryHeldFingerGetsOneUpdatePerFrameAfterTheDownsAndUpsOfThatFrame) {
  input.InjectDown(InputSource::Touch, 100, {10, 10});
  Step();  // frame 1
  input.InjectDown(InputSource::Touch, 200, {20, 20});
  input.InjectMove(InputSource::Touch, 100, {11, 11});
  input.InjectMove(InputSource::Touch, 100, {12, 12});  // moves within a frame coalesce
  Step();                                               // frame 2
  input.InjectUp(InputSource::Touch, 100, {13, 13});
  Step();  // frame 3
  Step();  // frame 4
  EXPECT_EQ(NotesOf(1), "down 0, update 0");
  EXPECT_EQ(NotesOf(2), "down 1, update 0, update 1");
  EXPECT_EQ(NotesOf(3), "up 0, update 1");
  EXPECT_EQ(NotesOf(4), "update 1");
  // Counting through the frames, `notes[3]` is finger 0's single update in frame 2, with the last
  // of its two moves, and `notes[5]` is its up in frame 3.
  EXPECT_EQ(notes[3].finger.screenPosition, Vec2(12, 12));
  EXPECT_EQ(notes[5].finger.screenPosition, Vec2(13, 13)) << "the up carries where the finger rose";
  EXPECT_EQ(notes[5].finger.startScreenPosition, Vec2(10, 10));
}

TEST_F(PointerAndFingers, FingerIdsAreTheLowestFreeAndThePointerFollowsOnlyThePrimaryFinger) {
  input.InjectDown(InputSource::Touch, 1, {10, 10});
  input.InjectDown(InputSource::Touch, 2, {20, 20});
  input.InjectDown(InputSource::Mouse, 0, {30, 30});
  Step();
  ASSERT_EQ(input.Fingers().size(), 3u);
  EXPECT_EQ(input.Fingers()[2].id, 2);
  EXPECT_TRUE(input.Fingers()[2].isMouse);
  EXPECT_EQ(input.PointerPosition(), Vec2(10, 10));

  input.InjectMove(InputSource::Touch, 2, {25, 25});
  // A finger that was already down may move and rise within one frame.
  input.InjectUp(InputSource::Touch, 2, {25, 25});
  Step();
  EXPECT_EQ(input.PointerPosition(), Vec2(10, 10)) << "a second finger does not steer the pointer";
  EXPECT_EQ(PointerFlags(), "-H-");

  // This down is queued before the primary's up, so id 0 is still in use when it is delivered.
  input.InjectDown(InputSource::Touch, 3, {40, 40});  // takes the freed id 1
  input.InjectUp(InputSource::Touch, 1, {15, 15});    // the primary rises
  Step();
  EXPECT_EQ(notes.back().finger.id, 2);
  EXPECT_EQ(NotesOf(3), "down 1, up 0, update 1, update 2");
  // Fingers 1 and 2 are still down here, yet neither inherits the pointer. It stays released until
  // they have all risen and a new finger goes down.
  EXPECT_EQ(PointerFlags(), "--R");
  EXPECT_EQ(input.PointerPosition(), Vec2(15, 15)) << "rests where the primary rose";

  input.InjectUp(InputSource::Touch, 3, {40, 40});
  input.InjectUp(InputSource::Mouse, 0, {30, 30});
  Step();
  input.InjectDown(InputSource::Touch, 4, {50, 50});
  Step();
  EXPECT_EQ(input.Fingers().at(0).id, 0);
  EXPECT_EQ(PointerFlags(), "PH-") << "the next finger down after all rose is the new primary";
  EXPECT_EQ(input.PointerPosition(), Vec2(50, 50));
}

// A hover is not a finger: it changes the pointer position on the next step but sets no flag and
// sends no notification.
TEST_F(PointerAndFingers, HoverMovesThePointerOnlyWhileNoFingerIsDown) {
  input.InjectHover({5, 6});
  Step();
  EXPECT_EQ(input.PointerPosition(), Vec2(5, 6));
  EXPECT_EQ(PointerFlags(), "---");
  EXPECT_TRUE(notes.empty());
}

TEST_F(PointerAndFingers, StrayUpsAndMovesAreIgnoredAndARepeatedDownOnlyMoves) {
  input.InjectUp(InputSource::Touch, 9, {1, 1});
  input.InjectMove(InputSource::Touch, 9, {1, 1});
  Step();
  EXPECT_EQ(NotesOf(), "");
  input.InjectDown(InputSource::Touch, 9, {1, 1});
  Step();
  // Touch 9 is already down, so this counts as a move: the second frame brings an update at the
  // new position and no second down.
  input.InjectDown(InputSource::Touch, 9, {2, 2});
  Step();
  EXPECT_EQ(NotesOf(), "down 0, update 0, update 0");
  EXPECT_EQ(input.PointerPosition(), Vec2(2, 2));
}

TEST_F(PointerAndFingers, OverInterfaceFlagIsAskedAtTheFingersCurrentPosition) {
  // The interface covers the bottom 100 pixels.
  input.isOverInterface = [](Vec2 p) { return p.y < 100; };
  input.InjectDown(InputSource::Touch, 1, {10, 50});
  Step();
  input.InjectMove(InputSource::Touch, 1, {10, 500});
  Step();
  input.InjectUp(InputSource::Touch, 1, {10, 500});
  Step();
  // The assert also guards the indexing below. `overInterface` follows the finger from y = 50 to y
  // = 500 and turns false, while `startedOverInterface` keeps the answer from the moment of the
  // down.
  ASSERT_EQ(NotesOf(), "down 0, update 0, update 0, up 0");
  EXPECT_TRUE(notes[0].finger.overInterface);
  EXPECT_TRUE(notes[1].finger.overInterface);
  EXPECT_FALSE(notes[2].finger.overInterface);
  EXPECT_TRUE(notes[2].finger.startedOverInterface);
  EXPECT_FALSE(notes[3].finger.overInterface);
}

TEST_F(PointerAndFingers, ReleaseAllRaisesEveryFingerWhereItIsEvenOneThatWentDownThisFrame) {
  input.InjectDown(InputSource::Touch, 1, {10, 10});
  input.InjectDown(InputSource::Mouse, 0, {20, 20});
  Step();
  input.InjectMove(InputSource::Mouse, 0, {21, 21});
  input.InjectDown(InputSource::Touch, 2, {30, 30});
  // Called while the mouse move and the new down are still queued. Both are delivered before the
  // release, so the mouse rises at its moved position and touch 2 gets a down before its up.
  input.ReleaseAll();
  Step();  // frame 2: the new finger goes down; its release must wait
  Step();  // frame 3
  EXPECT_EQ(NotesOf(2), "down 2, update 0, update 1, update 2");
  EXPECT_EQ(NotesOf(3), "up 0, up 1, up 2");
  // The last three notes are the ups of fingers 0, 1 and 2, so the second from the end is the
  // mouse.
  EXPECT_EQ(notes[notes.size() - 2].finger.screenPosition, Vec2(21, 21));
  EXPECT_TRUE(input.Fingers().empty());
  EXPECT_EQ(PointerFlags(), "--R");
}

TEST_F(PointerAndFingers, InputInjectedByAHandlerArrivesInTheNextFrameAfterWhatWasWaiting) {
  // A handler that answers every down with a second finger (as a tutorial overlay might).
  bool injected = false;
  input.fingerDown.Add([&](const Finger&) {
    // Without this guard the handler would also answer the down it injected itself.
    if (injected) return;
    injected = true;
    input.InjectDown(InputSource::Touch, 50, {50, 50});
  });
  input.InjectDown(InputSource::Touch, 1, {1, 1});
  input.InjectUp(InputSource::Touch, 1, {1, 1});
  Step(3);
  EXPECT_EQ(NotesOf(1), "down 0, update 0");
  EXPECT_EQ(NotesOf(2), "up 0") << "the held-back up keeps its place before the new down";
  // The new finger would be the pointer's second press in one frame, so it waits one more.
  EXPECT_EQ(NotesOf(3), "down 0, update 0");
  EXPECT_EQ(notes.back().finger.screenPosition, Vec2(50, 50));
}

}  // namespace
}  // namespace ql::test
