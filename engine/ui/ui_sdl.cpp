// SDL events to interface input. Touch screens send each finger as a finger event and
// again as a synthetic mouse event; the mouse copies are dropped so a tap counts once.
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_touch.h>

#include "engine/ui/ui_system.h"

namespace ql {

namespace {
// The mouse's press is kept under this id, beside the presses of fingers, which go under their SDL
// finger ids.
constexpr std::int64_t kMousePointer = -1;
}

// Pointer events return false even when they were queued; only text and key presses return true,
// and only while a text field has the focus, so the caller can tell typing from its own shortcuts.
bool UiSystem::HandleSdlEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
      const Vec2 p = FromWindow(Vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      lastMouse_ = p;
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        mouseDown_ = true;
        PointerDown(kMousePointer, p);
      } else if (mouseDown_) {
        // A release with no press seen before it is dropped, so each queued up follows a down.
        mouseDown_ = false;
        PointerUp(kMousePointer, p);
      }
      return false;
    }
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
      lastMouse_ = FromWindow(Vec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
      // Hovering is not queued; it only updates lastMouse_, which the wheel uses as its position.
      if (mouseDown_) PointerMove(kMousePointer, lastMouse_);
      return false;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return false;
      float notches = event.wheel.preciseY;
      // SDL negates the amount when the direction is flipped, so this restores the usual sign.
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      Wheel(lastMouse_, notches);
      return false;
    }
    // Fractions scale straight to pixels without FromWindow: y 0.25 on a screen 1000 pixels high
    // becomes 750, counted from the bottom.
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger coordinates are fractions of the window.
      const Vec2 p(event.tfinger.x * screen_.x, (1 - event.tfinger.y) * screen_.y);
      const std::int64_t id = event.tfinger.fingerId;
      if (event.type == SDL_FINGERDOWN) PointerDown(id, p);
      if (event.type == SDL_FINGERMOTION) PointerMove(id, p);
      if (event.type == SDL_FINGERUP) PointerUp(id, p);
      return false;
    }
    case SDL_TEXTINPUT:
      if (!focused_) return false;
      TextInput(event.text.text);
      return true;
    case SDL_KEYDOWN: {
      if (!focused_) return false;
      switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE: Key(UiKey::Backspace); break;
        case SDLK_DELETE: Key(UiKey::Delete); break;
        case SDLK_LEFT: Key(UiKey::Left); break;
        case SDLK_RIGHT: Key(UiKey::Right); break;
        case SDLK_HOME: Key(UiKey::Home); break;
        case SDLK_END: Key(UiKey::End); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: Key(UiKey::Enter); break;
        case SDLK_ESCAPE: Key(UiKey::Escape); break;
        default: break;
      }
      // Unmapped keys are taken too while a field is focused; their characters arrive as
      // SDL_TEXTINPUT.
      return true;
    }
    default: return false;
  }
}

}  // namespace ql
