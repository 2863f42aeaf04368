// Translates SDL mouse, touch and window events into input service contacts. The windowed
// driver calls FeedSdlEvent for every event it polls, before stepping the world.
//
// Mouse: the left button is a finger (source Mouse); motion with it held moves that finger,
// other motion only moves the pointer. Mouse events SDL synthesises from touches are
// dropped (the touches themselves arrive). Touch: every finger of every touch device is a
// contact; SDL's 0..1 coordinates are scaled by the drawable size. Focus loss, hiding and
// minimising release every finger, so nothing stays held while the window is away.
// Positions become bottom-left pixels (see input_service.h), using the service's screen
// and window sizes; a window size change keeps the pixel-per-point ratio until the driver
// sets the new drawable size.
#pragma once

#include "engine/input/input_service.h"

union SDL_Event;

namespace ql {

// Returns true when the event was taken (left button, mouse motion, touch, or a window
// event that releases the fingers or resizes the screen); false when it was left alone.
bool FeedSdlEvent(InputService& input, const SDL_Event& event);

}  // namespace ql
