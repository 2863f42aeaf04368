// Tween and Sequence: handles to running tweens. A tween moves one value from where it is
// when it starts (after its delay, at the first frame that advances it) to an end value
// over a duration, through an ease; a sequence runs tweens one after another (Append), side
// by side (Join), with gaps (AppendInterval) and calls (AppendCallback) on one timeline.
// Loops repeat a tween or a sequence a number of times or endlessly, restarting or going
// back and forth.
//
// Handles are cheap to copy and safe to keep: once a tween has completed or been killed,
// every call on its handle does nothing and IsActive reads false. A tween whose target (or
// owner, see SetOwner) is destroyed stops at its next step without calling back.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/ref.h"
#include "engine/tween/ease.h"

namespace ql {

class TweenSystem;

enum class LoopMode { Restart, BackAndForth };
template <>
struct EnumNames<LoopMode> {
  static constexpr std::pair<LoopMode, const char*> kEntries[] = {{LoopMode::Restart, "Restart"},
                                                                  {LoopMode::BackAndForth, "BackAndForth"}};
};

namespace detail {
struct TweenState;
}

class Tween {
 public:
  Tween() = default;

  // Not yet completed or killed.
  bool IsActive() const;
  // Active and not paused.
  bool IsPlaying() const;

  // Default ease: OutQuad for tweens (a gentle stop), Linear for sequences and shakes.
  Tween& SetEase(Ease ease);
  // count 1 plays once; -1 loops endlessly. Inside a sequence a tween loops a fixed count.
  Tween& SetLoops(int count, LoopMode mode = LoopMode::Restart);
  // Waits this long before starting (once, not on every loop).
  Tween& SetDelay(float seconds);
  // Multiplies the time that reaches this tween (0.2: a fifth of the speed).
  Tween& SetTimeScale(float scale);
  float TimeScale() const;
  // Advance with unscaled real time instead of game time.
  Tween& SetRealTime(bool realTime = true);
  // Stops the tween silently once this object or component is destroyed (for tweens that
  // call back into a component, and sequences whose callbacks touch their owner).
  Tween& SetOwner(const Referenceable& owner);
  Tween& OnComplete(std::function<void()> callback);

  void Pause();
  void Play();
  // Stops it. With complete, it first jumps to its end (callbacks on the way and the
  // completion callback run).
  void Kill(bool complete = false);

  // Seconds of one loop, and the position on the whole timeline (loops included).
  float Duration() const;
  float Elapsed() const;

 protected:
  friend class TweenSystem;
  friend class Sequence;
  explicit Tween(std::shared_ptr<detail::TweenState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::TweenState> state_;
};

class Sequence : public Tween {
 public:
  Sequence() = default;

  // Adds a tween after everything so far. A tween belongs to one sequence and must not have
  // started (add tweens right after making them).
  Sequence& Append(Tween tween);
  // Adds a tween that starts with the previously appended one.
  Sequence& Join(Tween tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);

 private:
  friend class TweenSystem;
  explicit Sequence(std::shared_ptr<detail::TweenState> state) : Tween(std::move(state)) {}
  detail::TweenState* Adopt(const Tween& tween);
};

}  // namespace ql
