/*
 * Turns one SDL event into calls on the input service: the mouse and touch cases work out a
 * contact number and a bottom-left pixel position, then inject a down, move, up or hover. The
 * position helpers read the service's current screen and window sizes, so a resize has to be fed
 * before the events that follow it. Window events either release the fingers or rescale those
 * sizes.
 */
#include "engine/input/sdl_input.h"

#include <SDL.h>

namespace ql {
namespace {

// SDL numbers fingers per touch device; fold the device in so two devices never share one.
std::int64_t TouchContact(SDL_TouchID device, SDL_FingerID finger) {
  // The same device and finger pair gives the same number on down, motion and up, which ties the
  // three events to one contact. The arithmetic is unsigned, so overflow simply wraps.
  std::uint64_t h = static_cast<std::uint64_t>(device) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint64_t>(finger) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
  return static_cast<std::int64_t>(h);
}

// Scales points to pixels, then flips y. With a 1080x1920 drawable in a 540x960 window the scale
// is 2, so window point (100, 60) becomes (200, 1800).
Vec2 FromWindowPoint(const InputService& input, int x, int y) {
  const Vec2 scale = input.ScreenSize() / input.WindowSize();
  // The same mapping as the interface's, so that both agree on what lies under a finger.
  return {static_cast<float>(x) * scale.x, input.ScreenSize().y - static_cast<float>(y) * scale.y};
}

Vec2 FromTouchPoint(const InputService& input, float x, float y) {
  const Vec2 pixels = input.ScreenSize();
  return {x * pixels.x, (1.0f - y) * pixels.y};
}

}  // namespace

bool FeedSdlEvent(InputService& input, const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const SDL_MouseButtonEvent& e = event.button;
      // A touch also arrives as finger events, so letting its synthesised mouse twin through would
      // put two contacts down for one finger.
      if (e.which == SDL_TOUCH_MOUSEID || e.button != SDL_BUTTON_LEFT) return false;
      const Vec2 at = FromWindowPoint(input, e.x, e.y);
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        input.InjectDown(InputSource::Mouse, 0, at);
      } else {
        input.InjectUp(InputSource::Mouse, 0, at);
      }
      return true;
    }
    case SDL_MOUSEMOTION: {
      const SDL_MouseMotionEvent& e = event.motion;
      if (e.which == SDL_TOUCH_MOUSEID) return false;
      const Vec2 at = FromWindowPoint(input, e.x, e.y);
      if (e.state & SDL_BUTTON_LMASK) {
        input.InjectMove(InputSource::Mouse, 0, at);
      } else {
        input.InjectHover(at);
      }
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const SDL_TouchFingerEvent& e = event.tfinger;
      const std::int64_t contact = TouchContact(e.touchId, e.fingerId);
      const Vec2 at = FromTouchPoint(input, e.x, e.y);
      if (event.type == SDL_FINGERDOWN) {
        input.InjectDown(InputSource::Touch, contact, at);
      } else if (event.type == SDL_FINGERMOTION) {
        input.InjectMove(InputSource::Touch, contact, at);
      } else {
        input.InjectUp(InputSource::Touch, contact, at);
      }
      return true;
    }
    case SDL_WINDOWEVENT: {
      const SDL_WindowEvent& e = event.window;
      switch (e.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
          input.ReleaseAll();
          return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          if (e.data1 <= 0 || e.data2 <= 0) return true;
          const Vec2 points(static_cast<float>(e.data1), static_cast<float>(e.data2));
          // Read the ratio before SetScreenSize replaces both sizes. A 1080x1920 drawable over
          // 540x960 points gives 2, so a resize to 600x800 points sets 1200x1600 pixels.
          const Vec2 ratio = input.ScreenSize() / input.WindowSize();
          input.SetScreenSize(points * ratio, points);
          return true;
        }
        default:
          return false;
      }
    }
    default:
      return false;
  }
}

}  // namespace ql
