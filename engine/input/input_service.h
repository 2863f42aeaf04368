// Input: the pointer (mouse button 0 or the first finger) and finger notifications, framed
// by the world's frame loop.
//
// Screen positions are pixels of the drawable area with the origin at the BOTTOM-LEFT corner
// and y pointing up: (0, 0) is the bottom-left corner, (width, height) the top-right one.
// That is OpenGL's window convention, the one the camera's screen-to-ray and the interface's
// hit tests take, so a finger's position goes to either unchanged. SDL's top-left window
// points are converted on the way in (sdl_input.h) exactly as the interface converts them.
//
// Guarantees:
// - Events queue up between frames and are delivered in arrival order at the start of the
//   next frame (OnFrameBegin), so "pressed this frame" and "released this frame" hold for
//   exactly the one frame in which the world delivered them, for every component alike.
// - A finger never goes down and up in the same frame: when a finger would change twice in
//   one delivery (a tap shorter than a frame), delivery stops there and the rest waits for
//   the next frame. A quick tap is never lost, and pressed/held/released stay consistent.
// - Per frame, notifications come in this order: down and up in event order, then one
//   update per finger still down (the frame it went down included), in id order.
// - Finger ids are small integers (0, 1, ...): the lowest id free when the finger went down,
//   stable until it goes up. The mouse's left button is a finger like any other.
// - The pointer follows the primary finger: the first one to go down while none was down.
//   While no finger is down it follows the mouse (hover) or rests where the last finger rose.
// - A notification reaches the handlers present when it started (CallbackList); handlers may
//   subscribe, unsubscribe or inject more input freely (injected input waits for next frame).
// - What a `beforeDelivery` handler injects is delivered in that same frame.
//
// Not guaranteed:
// - No gestures (pinch, swipe) and no mouse buttons other than the left one.
// - The over-interface flag is only as good as the hook the interface installs; without one
//   nothing is over the interface.
//
// Costs: a few small vectors; delivery is linear in the events of the frame; finger lookups
// are linear in the fingers down (a handful). No allocation once the vectors have grown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace ql {

class TapScript;

// Where a raw input event came from; each source numbers its own contacts.
enum class InputSource : std::uint8_t { Mouse, Touch, Script };

struct Finger {
  int id = 0;                      // small, stable while the finger is down
  Vec2 screenPosition{0, 0};       // now (bottom-left origin, pixels)
  Vec2 startScreenPosition{0, 0};  // where it went down
  bool overInterface = false;      // the current position is over the interface
  bool startedOverInterface = false;
  bool isMouse = false;
  bool isScripted = false;  // played from a tap script (InputSource::Script)
  double downTime = 0;      // unscaled world time when it went down
};

class InputService : public WorldService {
 public:
  InputService();
  ~InputService() override;

  // ---- the pointer ----
  bool PointerPressed() const { return pointerPressed_; }    // went down this frame
  bool PointerHeld() const { return pointerHeld_; }          // down now
  bool PointerReleased() const { return pointerReleased_; }  // went up this frame
  Vec2 PointerPosition() const { return pointerPosition_; }

  // ---- fingers ----
  CallbackList<const Finger&> fingerDown;
  CallbackList<const Finger&> fingerUpdate;  // every frame while down
  CallbackList<const Finger&> fingerUp;
  // Fingers down now, in id order.
  const std::vector<Finger>& Fingers() const { return fingers_; }

  // Set by the interface: whether a screen point lies over an element that takes input.
  // Asked once per finger and frame, during delivery.
  std::function<bool(Vec2 screenPoint)> isOverInterface;

  // ---- feeding ----
  // Raw contacts in screen pixels (bottom-left origin). contact tells a source's contacts
  // apart (SDL's finger id; 0 for the mouse). Delivered at the next frame begin.
  void InjectDown(InputSource source, std::int64_t contact, Vec2 screenPoint);
  void InjectMove(InputSource source, std::int64_t contact, Vec2 screenPoint);
  void InjectUp(InputSource source, std::int64_t contact, Vec2 screenPoint);
  // Mouse motion with no button down: moves the pointer only.
  void InjectHover(Vec2 screenPoint);
  // Every finger rises where it is (focus lost, window hidden): nothing stays stuck down.
  void ReleaseAll();

  // Called at each frame begin before the queue is delivered, so that a player that reads the
  // last frame and taps (the built-in one) is answered in the frame it looked at.
  CallbackList<World&> beforeDelivery;

  // Scripted taps (headless runs): injected as touches at the frames their times fall in.
  void PlayTaps(TapScript script);
  bool TapsFinished() const;

  // The drawable size in pixels and the window size in SDL's points (they differ on high-DPI
  // screens; points default to pixels). SDL translation needs both. Sizes that are not
  // positive are ignored. Positions are never clamped to the screen.
  void SetScreenSize(Vec2 drawablePixels, Vec2 windowPoints = {0, 0});
  Vec2 ScreenSize() const { return screenSize_; }
  Vec2 WindowSize() const { return windowSize_; }

  void OnFrameBegin(World& world) override;

 private:
  enum class Kind : std::uint8_t { Down, Move, Up, Hover, ReleaseAll };
  struct Event {
    Kind kind;
    InputSource source;
    std::int64_t contact;
    Vec2 position;
  };
  struct Contact {
    InputSource source;
    std::int64_t contact;
    int fingerId;
    int changedInFrame;  // delivery count when it last went down or up
  };

  void Push(Kind kind, InputSource source, std::int64_t contact, Vec2 screenPoint);
  // False when the event must wait for the next frame.
  bool Deliver(const Event& event, double now);
  Finger* FindFinger(int id);
  int FreeFingerId() const;
  bool OverInterface(Vec2 point) const;

  std::vector<Event> queue_;
  std::vector<Event> delivering_;
  std::vector<Contact> contacts_;
  std::vector<Finger> fingers_;
  // Contacts that went up this frame, so that a down of the same contact waits a frame.
  std::vector<Contact> rose_;
  std::unique_ptr<TapScript> taps_;
  Vec2 pointerPosition_{0, 0};
  Vec2 screenSize_{540, 960};
  Vec2 windowSize_{540, 960};
  int primaryFinger_ = -1;
  int frame_ = 0;
  bool pointerPressed_ = false;
  bool pointerHeld_ = false;
  bool pointerReleased_ = false;
};

}  // namespace ql
