/*
 * Feeds hand-built SDL events to `FeedSdlEvent` and checks the fingers, pointer and window sizes
 * that result, with no window or device needed. SDL measures from the top left, in window points
 * for the mouse and in fractions of the window for touches, while the input service uses drawable
 * pixels from the bottom left. The returned flag tells whether an event was used. Finger and
 * pointer changes appear after the next `Step`, but a new window size can be read at once.
 */
#include "engine/input/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "tests/input/input_fixture.h"

namespace ql::test {
namespace {

// `which` names the mouse. SDL puts `SDL_TOUCH_MOUSEID` there for mouse events it makes up from
// touches.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// `state` is the mask of buttons held during the motion: 0 is a hover, `SDL_BUTTON_LMASK` a drag
// with the left button.
SDL_Event MouseMotion(int x, int y, Uint32 state, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.state = state;
  e.motion.which = which;
  return e;
}

SDL_Event Touch(Uint32 type, SDL_TouchID device, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// For a size change the two data values are width and height in window points.
SDL_Event Window(Uint8 what, int data1 = 0, int data2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

struct SdlInput : InputFixture {
  bool Feed(const SDL_Event& e) { return FeedSdlEvent(input, e); }
};

// `pixels` is the drawable size and `points` the window size; their ratio is the scale applied to
// mouse positions.
struct PositionCase {
  const char* name;
  Vec2 pixels, points;
  SDL_Event event;
  Vec2 expected;
};

// Mouse positions are scaled and then flipped: on the 2x screen (10, 20) becomes (20, 1920 - 40).
// Touches scale by the drawable size: (0.25, 0.75) becomes (270, 1920 - 1440). The flip subtracts
// from the full height, so the bottom row, 959, gives 1 and not 0.
TEST_F(SdlInput, PositionsBecomeBottomLeftDrawablePixels) {
  const PositionCase cases[] = {
      {"mouse at the top-left pixel",
       {540, 960},
       {540, 960},
       MouseButton(SDL_MOUSEBUTTONDOWN, 0, 0),
       {0, 960}},
      {"mouse at the bottom-right pixel",
       {540, 960},
       {540, 960},
       MouseButton(SDL_MOUSEBUTTONDOWN, 539, 959),
       {539, 1}},
      {"mouse on a 2x high-DPI screen",
       {1080, 1920},
       {540, 960},
       MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20),
       {20, 1880}},
      {"touch in normalised coordinates",
       {1080, 1920},
       {540, 960},
       Touch(SDL_FINGERDOWN, 1, 1, 0.25f, 0.75f),
       {270, 480}},
      {"touch at the top-left corner",
       {540, 960},
       {540, 960},
       Touch(SDL_FINGERDOWN, 1, 1, 0, 0),
       {0, 960}},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.name);
    input.SetScreenSize(c.pixels, c.points);
    ASSERT_TRUE(Feed(c.event));
    Step();
    ASSERT_EQ(input.Fingers().size(), 1u);
    EXPECT_EQ(input.Fingers()[0].screenPosition, c.expected);
    EXPECT_EQ(input.PointerPosition(), c.expected);
    // The finger must be gone before the next case, which expects exactly one. The first step
    // delivers the up and the second clears the released flag.
    input.ReleaseAll();
    Step(2);
  }
}

TEST_F(SdlInput, LeftButtonIsAFingerMotionMovesItAndOtherButtonsAndTouchMiceAreIgnored) {
  input.SetScreenSize({100, 100});
  EXPECT_FALSE(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT)));
  // The touch itself already arrives as a finger event, so taking its mouse copy too would count
  // it twice.
  EXPECT_FALSE(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)));
  EXPECT_FALSE(Feed(MouseMotion(10, 10, 0, SDL_TOUCH_MOUSEID)));
  Step();
  EXPECT_EQ(PointerFlags(), "---");
  EXPECT_EQ(NotesOf(), "");

  EXPECT_TRUE(Feed(MouseMotion(19, 79, 0)));  // hover
  Step();
  EXPECT_EQ(input.PointerPosition(), Vec2(19, 21));
  EXPECT_TRUE(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 19, 79)));
  // Down and drag arrive in one frame: the finger starts at (19, 21) and is already at (29, 31)
  // when first seen.
  EXPECT_TRUE(Feed(MouseMotion(29, 69, SDL_BUTTON_LMASK)));
  Step();
  EXPECT_EQ(PointerFlags(), "PH-");
  ASSERT_EQ(input.Fingers().size(), 1u);
  EXPECT_TRUE(input.Fingers()[0].isMouse);
  EXPECT_EQ(input.Fingers()[0].screenPosition, Vec2(29, 31));
  EXPECT_EQ(input.Fingers()[0].startScreenPosition, Vec2(19, 21));
  // No motion comes before this up, so (39, 41) can only come from the button event itself.
  EXPECT_TRUE(Feed(MouseButton(SDL_MOUSEBUTTONUP, 39, 59)));
  Step();
  EXPECT_EQ(PointerFlags(), "--R");
  EXPECT_EQ(notes.back().what, "up");
  EXPECT_EQ(notes.back().finger.screenPosition, Vec2(39, 41));
}

TEST_F(SdlInput, FingersOfTwoTouchDevicesWithTheSameSdlIdAreSeparateFingers) {
  Feed(Touch(SDL_FINGERDOWN, 1, 5, 0.1f, 0.1f));
  Feed(Touch(SDL_FINGERDOWN, 2, 5, 0.9f, 0.9f));
  Step();
  ASSERT_EQ(input.Fingers().size(), 2u);
  Feed(Touch(SDL_FINGERMOTION, 2, 5, 0.5f, 0.5f));
  Feed(Touch(SDL_FINGERUP, 1, 5, 0.1f, 0.1f));
  Step();
  ASSERT_EQ(input.Fingers().size(), 1u);
  // The survivor keeps id 1 after id 0 is freed. Its motion reached the right finger only because
  // device and finger id are matched together.
  EXPECT_EQ(input.Fingers()[0].id, 1);
  EXPECT_EQ(input.Fingers()[0].screenPosition, Vec2(270, 480));
  EXPECT_EQ(PointerFlags(), "--R") << "the first touch was the pointer";
}

TEST_F(SdlInput, LosingTheWindowReleasesEveryFinger) {
  for (Uint8 what :
       {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_MINIMIZED}) {
    SCOPED_TRACE(static_cast<int>(what));
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1));
    Feed(Touch(SDL_FINGERDOWN, 1, 1, 0.5f, 0.5f));
    Step();
    ASSERT_EQ(input.Fingers().size(), 2u);
    EXPECT_TRUE(Feed(Window(what)));
    // Both fingers went down in an earlier frame, so one step is enough to raise them.
    Step();
    EXPECT_TRUE(input.Fingers().empty());
    EXPECT_EQ(PointerFlags(), "--R");
    Step();
  }
}

TEST_F(SdlInput, AWindowResizeKeepsThePixelRatioUntilTheDriverSetsTheDrawableSize) {
  input.SetScreenSize({1080, 1920}, {540, 960});
  // The ratio is 1080 / 540 = 2, so a window of 600 x 800 points is taken to have 1200 x 1600
  // pixels.
  EXPECT_TRUE(Feed(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 600, 800)));
  EXPECT_EQ(input.WindowSize(), Vec2(600, 800));
  EXPECT_EQ(input.ScreenSize(), Vec2(1200, 1600));
  EXPECT_TRUE(Feed(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 0, 800))) << "a degenerate size is ignored";
  EXPECT_EQ(input.ScreenSize(), Vec2(1200, 1600));
  EXPECT_FALSE(Feed(Window(SDL_WINDOWEVENT_MOVED, 5, 5)));
}

}  // namespace
}  // namespace ql::test
