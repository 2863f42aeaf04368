/*
 * Turns queued input events into fingers and a single pointer that follows the primary finger.
 * Injection only fills queue_; OnFrameBegin hands the events in order to Deliver, which updates
 * contacts_ and fingers_ and then notifies handlers. An event that has to wait for the next frame
 * stops delivery, and it goes back to the front of the queue with everything behind it. This keeps
 * a contact's press and release in separate frames, however fast they arrive. Each entry in
 * contacts_ is tied to one finger by id.
 */
#include "engine/input/input_service.h"

#include <algorithm>

#include "engine/input/tap_script.h"

namespace ql {

InputService::InputService() = default;
// Defined where TapScript is a complete type, which the unique_ptr in taps_ needs in order to
// delete it.
InputService::~InputService() = default;

void InputService::Push(Kind kind, InputSource source, std::int64_t contact, Vec2 screenPoint) {
  queue_.push_back({kind, source, contact, screenPoint});
}

void InputService::InjectDown(InputSource source, std::int64_t contact, Vec2 screenPoint) {
  Push(Kind::Down, source, contact, screenPoint);
}
void InputService::InjectMove(InputSource source, std::int64_t contact, Vec2 screenPoint) {
  Push(Kind::Move, source, contact, screenPoint);
}
void InputService::InjectUp(InputSource source, std::int64_t contact, Vec2 screenPoint) {
  Push(Kind::Up, source, contact, screenPoint);
}
void InputService::InjectHover(Vec2 screenPoint) {
  Push(Kind::Hover, InputSource::Mouse, 0, screenPoint);
}
// Queued like other events, so whatever was injected earlier is delivered first.
void InputService::ReleaseAll() {
  Push(Kind::ReleaseAll, InputSource::Mouse, 0, {});
}

void InputService::SetScreenSize(Vec2 drawablePixels, Vec2 windowPoints) {
  // The negated test also refuses NaN. A refused size leaves the previous one in place.
  if (!(drawablePixels.x > 0 && drawablePixels.y > 0)) return;
  screenSize_ = drawablePixels;
  windowSize_ = windowPoints.x > 0 && windowPoints.y > 0 ? windowPoints : drawablePixels;
}

void InputService::PlayTaps(TapScript script) {
  taps_ = std::make_unique<TapScript>(std::move(script));
}
bool InputService::TapsFinished() const {
  return !taps_ || taps_->Finished();
}

// The pointer holds only until fingers_ next gains or loses an entry.
Finger* InputService::FindFinger(int id) {
  for (Finger& f : fingers_) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

// Ids 0, 1 and 3 give 2; without a gap the result is one past the last id.
int InputService::FreeFingerId() const {
  int id = 0;
  // fingers_ is kept in id order, so the first gap is the lowest free id.
  for (const Finger& f : fingers_) {
    if (f.id != id) break;
    ++id;
  }
  return id;
}

bool InputService::OverInterface(Vec2 point) const {
  return isOverInterface && isOverInterface(point);
}

// Returns true when the event is dealt with, ignored ones included, and false when it must wait
// for the next frame.
bool InputService::Deliver(const Event& event, double now) {
  auto contactIt = std::find_if(contacts_.begin(), contacts_.end(), [&](const Contact& c) {
    return c.source == event.source && c.contact == event.contact;
  });
  const bool isDown = contactIt != contacts_.end();

  switch (event.kind) {
    case Kind::Hover:
      // Hovering moves the pointer only while no finger holds it.
      if (primaryFinger_ < 0) pointerPosition_ = event.position;
      return true;

    case Kind::Move: {
      if (!isDown) return true;  // a stray move of a contact that is not down
      Finger* finger = FindFinger(contactIt->fingerId);
      finger->screenPosition = event.position;
      if (finger->id == primaryFinger_) pointerPosition_ = event.position;
      return true;
    }

    case Kind::Down: {
      if (isDown) {  // a repeated down: the contact only moved
        Finger* finger = FindFinger(contactIt->fingerId);
        finger->screenPosition = event.position;
        if (finger->id == primaryFinger_) pointerPosition_ = event.position;
        return true;
      }
      // A contact cannot rise and go down again within a frame. Down, up and down injected
      // together take three frames, one event in each.
      const bool roseThisFrame = std::any_of(rose_.begin(), rose_.end(), [&](const Contact& c) {
        return c.source == event.source && c.contact == event.contact;
      });
      if (roseThisFrame) return false;
      // The pointer cannot go down twice in a frame either.
      const bool becomesPrimary = primaryFinger_ < 0;
      if (becomesPrimary && pointerReleased_) return false;

      Finger finger;
      finger.id = FreeFingerId();
      finger.screenPosition = finger.startScreenPosition = event.position;
      finger.overInterface = finger.startedOverInterface = OverInterface(event.position);
      finger.isMouse = event.source == InputSource::Mouse;
      finger.isScripted = event.source == InputSource::Script;
      finger.downTime = now;
      contacts_.push_back({event.source, event.contact, finger.id, frame_});
      // Inserted in id order, which FreeFingerId depends on.
      auto at = std::lower_bound(fingers_.begin(), fingers_.end(), finger.id,
                                 [](const Finger& f, int id) { return f.id < id; });
      fingers_.insert(at, finger);
      if (becomesPrimary) {
        primaryFinger_ = finger.id;
        pointerPosition_ = event.position;
        pointerPressed_ = pointerHeld_ = true;
      }
      // Raised last, so handlers find the pointer and finger state already updated.
      fingerDown.Invoke(finger);
      return true;
    }

    case Kind::Up: {
      if (!isDown) return true;  // never went down (or was released by ReleaseAll)
      // The contact went down in this very frame, so its release waits and the press is seen for
      // at least one frame.
      if (contactIt->changedInFrame == frame_) return false;
      Contact contact = *contactIt;
      contacts_.erase(contactIt);
      rose_.push_back(contact);
      auto fingerIt = std::find_if(fingers_.begin(), fingers_.end(),
                                   [&](const Finger& f) { return f.id == contact.fingerId; });
      Finger finger = *fingerIt;
      fingers_.erase(fingerIt);
      finger.screenPosition = event.position;
      finger.overInterface = OverInterface(event.position);
      if (finger.id == primaryFinger_) {
        // No finger still held takes over; the next new contact becomes primary.
        primaryFinger_ = -1;
        pointerPosition_ = event.position;
        pointerHeld_ = false;
        pointerReleased_ = true;
      }
      fingerUp.Invoke(finger);
      return true;
    }

    case Kind::ReleaseAll: {
      // All or nothing: a single contact that went down this frame delays the whole release.
      for (const Contact& c : contacts_) {
        if (c.changedInFrame == frame_) return false;
      }
      // Each rises where it last was, in id order; the queue holds no other event for them now.
      while (!contacts_.empty()) {
        auto first = std::min_element(
            contacts_.begin(), contacts_.end(),
            [](const Contact& a, const Contact& b) { return a.fingerId < b.fingerId; });
        const Event up{Kind::Up, first->source, first->contact,
                       FindFinger(first->fingerId)->screenPosition};
        // The check above means this Up cannot be put off, and each one removes a contact, so the
        // loop ends.
        Deliver(up, now);
      }
      return true;
    }
  }
  return true;
}

void InputService::OnFrameBegin(World& world) {
  ++frame_;
  pointerPressed_ = pointerReleased_ = false;
  rose_.clear();
  const double now = world.Time().UnscaledTime();
  // The script and beforeDelivery run ahead of the swap, so what they inject is delivered in this
  // frame.
  if (taps_) taps_->Feed(*this, now);
  beforeDelivery.Invoke(world);

  delivering_.clear();
  // Handlers inject into the emptied queue_, so the list being walked does not grow.
  delivering_.swap(queue_);
  std::size_t i = 0;
  for (; i < delivering_.size(); ++i) {
    // Later events wait too, even those of other contacts, which preserves the order of arrival.
    if (!Deliver(delivering_[i], now)) break;
  }
  if (i < delivering_.size()) {
    // What waits goes before anything the handlers injected meanwhile.
    queue_.insert(queue_.begin(), delivering_.begin() + static_cast<std::ptrdiff_t>(i),
                  delivering_.end());
  }
  delivering_.clear();

  // Handlers cannot change the finger list (only delivery does), so walk it by index.
  for (std::size_t f = 0; f < fingers_.size(); ++f) {
    // Checked every frame, since the interface can change beneath a finger that does not move.
    fingers_[f].overInterface = OverInterface(fingers_[f].screenPosition);
    const Finger copy = fingers_[f];
    fingerUpdate.Invoke(copy);
  }
}

}  // namespace ql
