/*
 * Advances tweens once per frame and gives callers the handles that configure, chain and stop
 * them. A handle and the system share one TweenState; the factory methods fill in its begin and
 * apply functions, and OnAfterUpdate feeds it time. Time flows from OnAfterUpdate through Advance,
 * which walks loops, to ShowLocal, which either applies an eased value or lets ShowSequence
 * position the steps. Start values are captured when a tween first plays, not when it is made.
 * Loops, delay and sequence contents can only be set before that moment. Killing merely sets a
 * flag; the next walk drops the state.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/ui_image.h"

namespace ql {

namespace detail {

// Shared by the handles, the system's list and any parent sequence. Plain tweens use begin and
// apply, while sequences use the children and calls further down.
struct TweenState {
  float duration = 0;  // one loop
  float delay = 0;
  int loops = 1;       // -1 endless
  LoopMode loopMode = LoopMode::Restart;
  Ease ease = Ease::OutQuad;
  float timeScale = 1;
  bool realTime = false;
  bool paused = false;
  bool killed = false;
  bool started = false;
  // Once set, the parent positions this tween from its own clock, so this tween's own pause flag,
  // time scale and real-time choice are no longer consulted.
  bool inSequence = false;
  // Counts through all loops and leaves out the delay: 2.5 with a duration of 1 is halfway through
  // the third loop.
  double position = 0;  // on the whole timeline
  float delayLeft = 0;
  std::uint64_t createdFrame = 0;

  bool hasTarget = false;
  Ref<Referenceable> target;
  // What KillTweensOf matches. It is separate from target because fades and fills put the
  // component in target, so they end with the component yet are still found by its object.
  Ref<SceneObject> targetObject;
  bool hasOwner = false;
  Ref<Referenceable> owner;

  // Property tweens: capture the start value (false when the target is gone), then set the
  // value for an eased progress.
  std::function<bool()> begin;
  std::function<void(float)> apply;
  std::function<void()> onComplete;

  // Sequences
  bool isSequence = false;
  struct Child {
    std::shared_ptr<TweenState> tween;
    double start;
    bool done = false;
  };
  struct Call {
    double at;
    std::function<void()> call;
  };
  std::vector<Child> children;
  std::vector<Call> calls;
  double lastAppendStart = 0;
  double lastLocal = -1;  // sequence-local time last shown (-1: before the start)

  // A tween that was given neither target nor owner counts as alive indefinitely. The has flags
  // tell "never set" apart from "set, but gone since".
  bool Alive() const { return !(hasTarget && target.IsEmpty()) && !(hasOwner && owner.IsEmpty()); }
  bool Finite() const { return loops >= 0; }
  // An endless tween counts as one loop here, so callers that need its real end must check Finite
  // first.
  double Total() const { return static_cast<double>(duration) * std::max(loops, 1); }
};

namespace {

// Sets started before begin runs, so setters that refuse started tweens already refuse at that
// point. When begin reports a lost target, the tween is killed without its completion callback.
bool Start(TweenState& s) {
  s.started = true;
  if (s.begin && !s.begin()) {
    s.killed = true;
    return false;
  }
  return true;
}

void ShowLocal(TweenState& s, double local, bool fireCalls);

// A child's timeline position to its loop-local time.
double LoopLocal(const TweenState& s, double position, bool& mirrored) {
  mirrored = false;
  if (s.duration <= 0) return 0;
  const int lastLoop = std::max(s.loops, 1) - 1;
  // With a duration of 2, three loops and BackAndForth, position 2.5 is loop 1 at 0.5, mirrored to
  // 1.5. Position 6 would be loop 3; the clamp keeps it in loop 2 at local 2, so the end shows the
  // last loop's end and not a new start.
  int loop = static_cast<int>(std::floor(position / s.duration));
  loop = std::clamp(loop, 0, lastLoop);
  double local = position - loop * static_cast<double>(s.duration);
  local = std::clamp(local, 0.0, static_cast<double>(s.duration));
  if (s.loopMode == LoopMode::BackAndForth && loop % 2 == 1) {
    local = s.duration - local;
    mirrored = true;
  }
  return local;
}

// Shows the sequence at a local time, firing calls before moving the steps. Callbacks may run
// while references into children are held; that works because a started sequence refuses new steps
// and calls, so these vectors do not grow.
void ShowSequence(TweenState& s, double local, bool fireCalls) {
  const double last = s.lastLocal;
  const bool forward = local >= last;
  s.lastLocal = local;
  if (fireCalls) {
    // Calls crossed on the way, in the order of travel.
    std::vector<std::function<void()>*> due;
    for (auto& c : s.calls) {
      // The time just left is excluded and the time arrived at is included, so a call fires once
      // per crossing. Going from 1.0 to 1.5 fires a call at 1.5 but not one at 1.0, which fired on
      // arrival.
      const bool crossed = forward ? (c.at > last && c.at <= local) : (c.at >= local && c.at < last);
      if (crossed) due.push_back(&c.call);
    }
    // Calls are stored in time order because the sequence's duration never shrinks while it is
    // being built, so reversing the list is enough for backward travel.
    if (!forward) std::reverse(due.begin(), due.end());
    // Copies: a call may add to or kill this very sequence.
    std::vector<std::function<void()>> copies;
    for (auto* d : due) copies.push_back(*d);
    for (auto& call : copies) {
      if (s.killed) return;
      call();
    }
  }
  // Children not yet reached show their start (latest first), then the reached ones play
  // in order, so on a value shared by several steps the step holding the time wins, in
  // either direction.
  const std::size_t n = s.children.size();
  auto show = [&](TweenState::Child& child) {
    TweenState& c = *child.tween;
    if (c.killed || !c.Alive()) return;
    const double childTotal = c.Total();
    if (!c.started) {
      // An unreached step stays unstarted, so its start value is read only when its time comes and
      // includes what earlier steps did to the same property.
      if (local < child.start) return;
      if (!Start(c)) return;
    }
    // Steps already passed are clamped to their end and shown again, which leaves their final
    // value in place even when one frame jumps over them whole.
    const double position = std::clamp(local - child.start, 0.0, childTotal);
    c.position = position;
    bool mirrored = false;
    ShowLocal(c, LoopLocal(c, position, mirrored), fireCalls);
    // The done flag limits completion to once per forward pass. Travelling back inside the step
    // clears it, so the next loop can report completion again.
    if (forward && !child.done && local >= child.start + childTotal) {
      child.done = true;
      if (c.onComplete) {
        // The copy keeps the function alive while it runs, even if it replaces this tween's
        // callback through OnComplete.
        auto callback = c.onComplete;
        callback();
      }
    } else if (!forward && local < child.start + childTotal) {
      child.done = false;
    }
  };
  std::vector<std::size_t> order(n);
  for (std::size_t k = 0; k < n; ++k) order[k] = k;
  // The sort is stable so that steps with equal starts keep the order they were added in; the
  // later one is applied last and wins on a shared value.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return s.children[a].start < s.children[b].start; });
  // Take a move A over 0..1 and a move B over 1..2 on one object. Stepping back to 0.5 first puts
  // B at its start value, then the loop below applies A at its middle, and A's value remains.
  for (std::size_t k = n; k-- > 0 && !s.killed;) {
    if (s.children[order[k]].start > local) show(s.children[order[k]]);
  }
  for (std::size_t k = 0; k < n && !s.killed; ++k) {
    if (s.children[order[k]].start <= local) show(s.children[order[k]]);
  }
}

void ShowLocal(TweenState& s, double local, bool fireCalls) {
  if (s.isSequence) {
    double t = local;
    // An ease on a sequence warps its whole timeline. Overshooting eases are clamped, since there
    // are no steps before 0 or after the duration.
    if (s.ease != Ease::Linear && s.duration > 0) {
      t = std::clamp(static_cast<double>(Evaluate(s.ease, static_cast<float>(local / s.duration))) * s.duration, 0.0,
                     static_cast<double>(s.duration));
    }
    ShowSequence(s, t, fireCalls);
    return;
  }
  if (!s.apply) return;
  // A tween without duration goes straight to progress 1, the end value. Otherwise the eased
  // result is passed on unclamped, so back and elastic eases can run past the target.
  const float progress = s.duration > 0 ? static_cast<float>(local / s.duration) : 1.0f;
  s.apply(s.ease == Ease::Linear ? std::clamp(progress, 0.0f, 1.0f) : Evaluate(s.ease, progress));
}

// Moves a top-level tween along its timeline by dt, loop boundary by loop boundary.
// Returns true when it completed.
bool Advance(TweenState& s, double dt) {
  if (!s.started) {
    if (s.delayLeft > 0) {
      s.delayLeft -= static_cast<float>(dt);
      if (s.delayLeft > 0) return false;
      // Time left over after the delay is played at once: a delay of 0.1 and a step of 0.25 start
      // the tween 0.15 in, so the frame rate does not shift its timing.
      dt = -s.delayLeft;
      s.delayLeft = 0;
    }
    if (!Start(s)) return false;
  }
  if (s.duration <= 0) {
    // Nothing to play: straight to the end (loops of nothing are nothing).
    ShowLocal(s, 0, true);
    return !s.killed;
  }
  double target = s.position + dt;
  const double total = s.Total();
  if (s.Finite() && target >= total) target = total;
  const double d = s.duration;
  // Endless loops of very short tweens skip whole loops rather than walking each one.
  if (!s.Finite() && (target - s.position) / d > 1000) {
    // The skipped count is even, which keeps the direction of BackAndForth loops. For 2001.5 loops
    // it skips 1998 and leaves 3.5 to walk normally.
    const double skip = std::floor((target - s.position) / d / 2) * 2 - 2;
    s.position += skip * d;
  }
  // With a duration of 1, two Restart loops, position 0.8 and a step of 0.5, the target is 1.3:
  // the first pass shows the end of loop 0 and then the start, and the second shows local 0.3.
  // Showing the boundaries lets a sequence fire calls that lie near them.
  for (;;) {
    // Callbacks run inside ShowLocal and may kill this tween, so the flag is read again on each
    // pass.
    if (s.killed) return false;
    int loop = static_cast<int>(std::floor(s.position / d));
    if (s.Finite()) loop = std::min(loop, std::max(s.loops, 1) - 1);
    const double loopEnd = (loop + 1) * d;
    const bool back = s.loopMode == LoopMode::BackAndForth && loop % 2 == 1;
    const bool lastLoop = s.Finite() && loop == std::max(s.loops, 1) - 1;
    if (target < loopEnd || lastLoop) {
      const double local = std::clamp(target - loop * d, 0.0, d);
      ShowLocal(s, back ? d - local : local, true);
      s.position = target;
      return s.Finite() && s.position >= total && !s.killed;
    }
    // Finish this loop, then begin the next one.
    ShowLocal(s, back ? 0 : d, true);
    s.position = loopEnd;
    if (s.killed) return false;
    if (s.loopMode == LoopMode::Restart) {
      if (s.isSequence) {
        // Back to the start at once, without playing the calls backwards.
        ShowSequence(s, 0, false);
        // Puts the time before the start, so that calls at exactly 0 count as crossed again in the
        // next loop.
        s.lastLocal = -1;
      } else {
        ShowLocal(s, 0, false);
      }
    }
  }
}

}  // namespace
}  // namespace detail

using detail::TweenState;

// ---- handles ----

bool Tween::IsActive() const { return state_ && !state_->killed; }
bool Tween::IsPlaying() const { return IsActive() && !state_->paused; }

Tween& Tween::SetEase(Ease ease) {
  if (state_) state_->ease = ease;
  return *this;
}
Tween& Tween::SetLoops(int count, LoopMode mode) {
  if (state_ && !state_->started) {
    // Zero becomes one loop, and any negative count means endless.
    state_->loops = count < 0 ? -1 : std::max(count, 1);
    state_->loopMode = mode;
  }
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  // Both fields are set because they serve different paths: delayLeft is counted down by Advance,
  // while delay is folded into the start time when a sequence takes the tween in.
  if (state_ && !state_->started) state_->delay = state_->delayLeft = std::max(0.0f, seconds);
  return *this;
}
Tween& Tween::SetTimeScale(float scale) {
  // Negative scales become 0, which holds a started tween still; NaN and infinities fall back to
  // 1.
  if (state_) state_->timeScale = std::isfinite(scale) ? std::max(0.0f, scale) : 1.0f;
  return *this;
}
float Tween::TimeScale() const { return state_ ? state_->timeScale : 1; }
Tween& Tween::SetRealTime(bool realTime) {
  if (state_) state_->realTime = realTime;
  return *this;
}
Tween& Tween::SetOwner(const Referenceable& owner) {
  if (state_) {
    // When the owner goes away, the next walk kills the tween without calling its completion
    // callback.
    state_->hasOwner = true;
    state_->owner = const_cast<Referenceable*>(&owner);
  }
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
  if (state_) state_->onComplete = std::move(callback);
  return *this;
}
void Tween::Pause() {
  if (state_) state_->paused = true;
}
void Tween::Play() {
  if (state_) state_->paused = false;
}
float Tween::Duration() const { return state_ ? state_->duration : 0; }
float Tween::Elapsed() const { return state_ ? static_cast<float>(state_->position) : 0; }

// With complete set, the tween jumps to its end, firing the sequence calls on the way, and reports
// completion. A step inside a sequence ignores complete: it is only marked killed, and its time
// slot in the sequence stays.
void Tween::Kill(bool complete) {
  if (!IsActive()) return;
  auto state = state_;  // a callback may drop the caller's handle
  if (complete && !state->inSequence && state->Alive()) {
    // Starting here bypasses any delay left, because Advance counts the delay only for tweens that
    // have not started.
    if (state->started || detail::Start(*state)) {
      const double d = std::max(state->duration, 1e-6f);
      // Endless loops complete at the end of the loop they are in.
      const double end = state->Finite() ? state->Total() : (std::floor(state->position / d) + 1) * d;
      // The tiny margin makes sure rounding cannot leave the target just short of the end; Advance
      // clamps any excess.
      const double remaining = std::max(0.0, end - state->position) + (state->duration <= 0 ? 0 : 1e-9);
      const int loopsBefore = state->loops;
      // Makes an endless tween finite for this one call: with a duration of 2 at position 5, the
      // end is 6 and loops becomes 3, so Advance can report completion. The old count is restored
      // afterwards.
      if (!state->Finite()) state->loops = static_cast<int>(std::lround(end / d));
      const bool done = detail::Advance(*state, remaining);
      state->loops = loopsBefore;
      if (done && state->onComplete && !state->killed) {
        // Marked killed before the callback, so a Kill made inside it returns at once and
        // completion is not reported twice.
        state->killed = true;
        auto callback = state->onComplete;
        callback();
      }
    }
  }
  state->killed = true;
}

// Checks that a tween may join this sequence and takes it in; null when it may not.
detail::TweenState* Sequence::Adopt(const Tween& tween) {
  if (!state_ || state_->killed) return nullptr;
  TweenState* child = tween.state_.get();
  if (state_->started || !child || child->started || child->inSequence || child->killed || child == state_.get()) {
    Log::Warning("a tween can join a sequence only once and before either has started; ignored");
    return nullptr;
  }
  if (!child->Finite()) {
    Log::Warning("an endless tween cannot be part of a sequence; it plays once");
    child->loops = 1;
  }
  child->inSequence = true;
  return child;
}

Sequence& Sequence::Append(Tween tween) {
  TweenState* child = Adopt(tween);
  if (!child) return *this;
  // The step's delay becomes a gap in the sequence. At a duration of 1, a step with delay 0.5 and
  // length 2 starts at 1.5 and extends the sequence to 3.5. Delay and length are read only here,
  // so they must be settled before the tween is added.
  const double start = state_->duration + child->delay;
  state_->children.push_back({tween.state_, start});
  state_->lastAppendStart = start;
  state_->duration = static_cast<float>(start + child->Total());
  return *this;
}

Sequence& Sequence::Join(Tween tween) {
  TweenState* child = Adopt(tween);
  if (!child) return *this;
  // Aligns with the last appended step, not with the last joined one or an interval added since.
  // On an empty sequence it starts at 0. The sequence grows only if this step ends later than the
  // rest.
  const double start = state_->lastAppendStart + child->delay;
  state_->children.push_back({tween.state_, start});
  state_->duration = static_cast<float>(std::max<double>(state_->duration, start + child->Total()));
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (state_ && !state_->started) state_->duration += std::max(0.0f, seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  if (state_ && !state_->started) state_->calls.push_back({state_->duration, std::move(callback)});
  return *this;
}

// ---- service ----

TweenSystem::TweenSystem(World& world) : world_(world) {}
TweenSystem::~TweenSystem() = default;

// Registers the state in the list, which keeps the tween running even when the caller drops the
// returned handle. Negative and non-finite durations become 0.
std::shared_ptr<TweenState> TweenSystem::Make(float duration, const SceneObject* target) {
  auto s = std::make_shared<TweenState>();
  s->duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
  s->createdFrame = world_.Time().FrameCount();
  if (target) {
    s->hasTarget = true;
    s->target = const_cast<SceneObject*>(target);
    s->targetObject = const_cast<SceneObject*>(target);
  }
  tweens_.push_back(s);
  return s;
}

namespace {
template <class Value, class Get, class Set>
void Bind(TweenState& s, Get get, Set set, Value to) {
  // The start value is shared by both functions: begin writes it when the tween first plays, and
  // apply reads it on later frames.
  auto from = std::make_shared<Value>();
  s.begin = [get, from] { return get(*from); };
  s.apply = [set, from, to](float p) { set(*from, to, p); };
}
}  // namespace

Tween TweenSystem::Move(Transform& target, const Vec3& to, float duration) {
  auto s = Make(duration, &target.Object());
  Ref<SceneObject> o(&target.Object());
  Bind<Vec3>(
      *s, [o](Vec3& from) { return o ? (from = o->GetTransform().Position(), true) : false; },
      [o](const Vec3& from, const Vec3& end, float p) {
        // Unclamped interpolation: from 0 to 10, a progress of 1.1 from an overshooting ease gives
        // 11.
        if (o) o->GetTransform().SetPosition(from + (end - from) * p);
      },
      to);
  return Tween(s);
}

Tween TweenSystem::MoveLocal(Transform& target, const Vec3& to, float duration) {
  auto s = Make(duration, &target.Object());
  Ref<SceneObject> o(&target.Object());
  Bind<Vec3>(
      *s, [o](Vec3& from) { return o ? (from = o->GetTransform().LocalPosition(), true) : false; },
      [o](const Vec3& from, const Vec3& end, float p) {
        if (o) o->GetTransform().SetLocalPosition(from + (end - from) * p);
      },
      to);
  return Tween(s);
}

Tween TweenSystem::MoveLocalPath(Transform& target, std::vector<Vec3> waypoints, float duration) {
  auto s = Make(duration, &target.Object());
  Ref<SceneObject> o(&target.Object());
  struct Path {
    std::vector<Vec3> points;
    std::vector<float> lengths;  // cumulative
  };
  auto path = std::make_shared<Path>();
  s->begin = [o, path, waypoints = std::move(waypoints)] {
    if (!o) return false;
    // The path begins wherever the object is when the tween starts, followed by the given
    // waypoints.
    path->points.assign(1, o->GetTransform().LocalPosition());
    path->points.insert(path->points.end(), waypoints.begin(), waypoints.end());
    path->lengths.assign(1, 0.0f);
    for (std::size_t i = 1; i < path->points.size(); ++i) {
      path->lengths.push_back(path->lengths.back() + glm::length(path->points[i] - path->points[i - 1]));
    }
    return true;
  };
  s->apply = [o, path](float p) {
    if (!o || path->points.empty()) return;
    const auto& pts = path->points;
    const auto& len = path->lengths;
    // With no distance to travel, dividing by the length is avoided and the object is put on the
    // last point.
    if (pts.size() == 1 || len.back() <= 0) return o->GetTransform().SetLocalPosition(pts.back());
    const float d = p * len.back();
    // The segment holding d; overshooting eases run on along the first or last segment.
    std::size_t i = 1;
    while (i + 1 < pts.size() && len[i] < d) ++i;
    while (i > 1 && len[i - 1] > d) --i;
    // For points at 0, 1 and 4 the lengths are 0, 1 and 4. Progress 0.5 is distance 2, a third
    // into the second segment, so position 2: speed is even however the waypoints are spaced. The
    // minimum avoids dividing by zero between repeated points.
    const float span = std::max(len[i] - len[i - 1], 1e-6f);
    const float t = (d - len[i - 1]) / span;
    o->GetTransform().SetLocalPosition(pts[i - 1] + (pts[i] - pts[i - 1]) * t);
  };
  return Tween(s);
}

Tween TweenSystem::Rotate(Transform& target, const Quat& to, float duration) {
  auto s = Make(duration, &target.Object());
  Ref<SceneObject> o(&target.Object());
  Bind<Quat>(
      *s, [o](Quat& from) { return o ? (from = o->GetTransform().Rotation(), true) : false; },
      [o](const Quat& from, const Quat& end, float p) {
        // glm::slerp blends nearly equal rotations linearly, which loses unit length, so the
        // result is normalized again.
        if (o) o->GetTransform().SetRotation(glm::normalize(glm::slerp(from, end, p)));
      },
      glm::normalize(to));
  return Tween(s);
}

Tween TweenSystem::RotateLocal(Transform& target, const Quat& to, float duration) {
  auto s = Make(duration, &target.Object());
  Ref<SceneObject> o(&target.Object());
  Bind<Quat>(
      *s, [o](Quat& from) { return o ? (from = o->GetTransform().LocalRotation(), true) : false; },
      [o](const Quat& from, const Quat& end, float p) {
        if (o) o->GetTransform().SetLocalRotation(glm::normalize(glm::slerp(from, end, p)));
      },
      glm::normalize(to));
  return Tween(s);
}

Tween TweenSystem::LookAt(Transform& target, const Vec3& point, float duration, const Vec3& up) {
  auto s = Make(duration, &target.Object());
  Ref<SceneObject> o(&target.Object());
  auto range = std::make_shared<std::pair<Quat, Quat>>();
  s->begin = [o, range, point, up] {
    if (!o) return false;
    const Transform& t = o->GetTransform();
    range->first = t.Rotation();
    // The aim is worked out once, from where the object stands at the start; moving it during the
    // tween does not correct the turn. A point at the object's own position gives no direction, so
    // the rotation is kept.
    const Vec3 direction = point - t.Position();
    range->second = glm::length(direction) > 1e-6f ? LookRotation(direction, up) : range->first;
    return true;
  };
  s->apply = [o, range](float p) {
    if (o) o->GetTransform().SetRotation(glm::normalize(glm::slerp(range->first, range->second, p)));
  };
  return Tween(s);
}

Tween TweenSystem::Scale(Transform& target, const Vec3& to, float duration) {
  auto s = Make(duration, &target.Object());
  Ref<SceneObject> o(&target.Object());
  Bind<Vec3>(
      *s, [o](Vec3& from) { return o ? (from = o->GetTransform().LocalScale(), true) : false; },
      [o](const Vec3& from, const Vec3& end, float p) {
        if (o) o->GetTransform().SetLocalScale(from + (end - from) * p);
      },
      to);
  return Tween(s);
}

Tween TweenSystem::ShakePosition(Transform& target, float duration, float strength, int vibrato, float randomness,
                                 bool fadeOut) {
  auto s = Make(duration, &target.Object());
  s->ease = Ease::Linear;
  Ref<SceneObject> o(&target.Object());
  struct Shake {
    Vec3 origin{0};
    std::vector<Vec3> offsets;  // ends at zero
  };
  auto shake = std::make_shared<Shake>();
  World* world = &world_;
  s->begin = [o, shake, world, duration, strength, vibrato, randomness, fadeOut] {
    if (!o) return false;
    shake->origin = o->GetTransform().LocalPosition();
    Random& rng = world->Rng();
    // Vibrato is swings per second: 10 over 0.5 seconds gives 5 offsets, the last being zero. With
    // fading, the other four have strengths 1, 0.75, 0.5 and 0.25.
    const int count = std::max(2, static_cast<int>(std::lround(std::max(vibrato, 1) * std::max(duration, 0.0f))));
    auto randomUnit = [&rng] {
      for (int tries = 0; tries < 16; ++tries) {
        const Vec3 v(rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f));
        const float l = glm::length(v);
        // Keeping only points inside the unit ball avoids favouring the cube's corners, and
        // dropping very short ones keeps the division accurate.
        if (l > 0.1f && l <= 1) return v / l;
      }
      return Vec3(0, 1, 0);
    };
    Vec3 direction = randomUnit();
    const float spread = glm::radians(std::clamp(randomness, 0.0f, 180.0f));
    shake->offsets.clear();
    for (int i = 0; i < count - 1; ++i) {
      const float decay = fadeOut ? 1 - static_cast<float>(i) / static_cast<float>(count - 1) : 1;
      shake->offsets.push_back(direction * strength * decay);
      // Next: straight back, turned by up to the randomness about a perpendicular axis.
      Vec3 axis = glm::cross(direction, randomUnit());
      // The random vector may be parallel to the direction and give no axis. Z is tried next; if
      // the direction lies along Z as well, X is perpendicular to it.
      if (glm::length(axis) < 1e-4f) axis = glm::cross(direction, Vec3(0, 0, 1));
      if (glm::length(axis) < 1e-4f) axis = Vec3(1, 0, 0);
      const float angle = spread > 0 ? rng.Range(-spread, spread) : 0;
      direction = glm::normalize(glm::angleAxis(angle, glm::normalize(axis)) * -direction);
    }
    shake->offsets.push_back(Vec3(0));
    return true;
  };
  s->apply = [o, shake](float p) {
    if (!o || shake->offsets.empty()) return;
    // With 5 offsets, progress 0.3 gives 1.5: halfway from the first offset to the second. Offsets
    // are added to the captured origin, so other changes to the local position are overwritten
    // while the shake runs.
    const float f = std::clamp(p, 0.0f, 1.0f) * static_cast<float>(shake->offsets.size());
    const std::size_t i = std::min(static_cast<std::size_t>(f), shake->offsets.size() - 1);
    const Vec3 from = i == 0 ? Vec3(0) : shake->offsets[i - 1];
    const float t = std::clamp(f - static_cast<float>(i), 0.0f, 1.0f);
    const Vec3 offset = p >= 1 ? Vec3(0) : from + (shake->offsets[i] - from) * t;
    o->GetTransform().SetLocalPosition(shake->origin + offset);
  };
  return Tween(s);
}

Tween TweenSystem::Fade(FadeGroup& group, float to, float duration) {
  auto s = Make(duration, &group.Object());
  // Replaces the object set by Make, so the tween dies with the component even if its object lives
  // on.
  s->target = static_cast<Referenceable*>(&group);
  Ref<FadeGroup> g(&group);
  Bind<float>(
      *s, [g](float& from) { return g ? (from = g->alpha, true) : false; },
      [g](float from, float end, float p) {
        if (g) g->alpha = from + (end - from) * p;
      },
      to);
  return Tween(s);
}

Tween TweenSystem::Fade(UiGraphic& graphic, float to, float duration) {
  auto s = Make(duration, &graphic.Object());
  s->target = static_cast<Referenceable*>(&graphic);
  Ref<UiGraphic> g(&graphic);
  Bind<float>(
      *s, [g](float& from) { return g ? (from = g->color.a, true) : false; },
      [g](float from, float end, float p) {
        if (g) g->color.a = from + (end - from) * p;
      },
      to);
  return Tween(s);
}

Tween TweenSystem::Fill(UiImage& image, float to, float duration) {
  auto s = Make(duration, &image.Object());
  s->target = static_cast<Referenceable*>(&image);
  Ref<UiImage> g(&image);
  Bind<float>(
      *s, [g](float& from) { return g ? (from = g->fillAmount, true) : false; },
      [g](float from, float end, float p) {
        if (g) g->SetFillAmount(from + (end - from) * p);
      },
      to);
  return Tween(s);
}

Tween TweenSystem::Value(float from, float to, float duration, std::function<void(float)> setter,
                         const Referenceable* owner) {
  auto s = Make(duration, nullptr);
  if (owner) Tween(s).SetOwner(*owner);
  // There is no begin, as the start value is given. Without an owner nothing stops the tween when
  // things the setter captured go away, so pass one in that case.
  s->apply = [from, to, setter = std::move(setter)](float p) { setter(from + (to - from) * p); };
  return Tween(s);
}

Sequence TweenSystem::NewSequence() {
  auto s = Make(0, nullptr);
  s->isSequence = true;
  // The default OutQuad would distort the timing of all steps.
  s->ease = Ease::Linear;
  return Sequence(s);
}

namespace {
// True when the tween animates the object, or is a sequence with a step (at any depth) that
// does: a sequence plays as one piece, so stopping its steps alone would leave it running.
bool Animates(const TweenState& s, const SceneObject& object) {
  if (s.targetObject.Get() == &object) return true;
  return std::any_of(s.children.begin(), s.children.end(),
                     [&object](const TweenState::Child& child) { return Animates(*child.tween, object); });
}
}  // namespace

int TweenSystem::KillTweensOf(const SceneObject& object, bool complete) {
  int count = 0;
  // Killing with completion may run callbacks that add tweens: walk a copy.
  const auto snapshot = tweens_;
  for (const auto& s : snapshot) {
    // Steps are passed over because their outermost sequence is in the list too and is killed
    // whole, including steps that move other objects. It counts once.
    if (s->killed || s->inSequence || !Animates(*s, object)) continue;
    Tween(s).Kill(complete);
    ++count;
  }
  return count;
}

void TweenSystem::KillAll(bool complete) {
  // Tweens that completion callbacks create are not in this copy and survive.
  const auto snapshot = tweens_;
  for (const auto& s : snapshot) {
    if (!s->inSequence) Tween(s).Kill(complete);
  }
}

int TweenSystem::ActiveCount() const {
  return static_cast<int>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const auto& s) { return !s->killed && !s->inSequence; }));
}

void TweenSystem::OnAfterUpdate(World& world) {
  const Clock& clock = world.Time();
  const std::uint64_t frame = clock.FrameCount();
  // Tweens made by callbacks during this walk are appended and wait for the next frame.
  const std::size_t count = tweens_.size();
  ++walking_;
  for (std::size_t i = 0; i < count; ++i) {
    // Holds its own reference, because callbacks may add tweens and make the vector reallocate.
    std::shared_ptr<TweenState> s = tweens_[i];
    // The frame check also holds back tweens made earlier in this same frame, so their first step
    // never covers time from before they existed.
    if (s->killed || s->inSequence || s->paused || s->createdFrame >= frame) continue;
    if (!s->Alive()) {
      s->killed = true;
      continue;
    }
    const double dt = static_cast<double>(s->realTime ? clock.UnscaledDeltaTime() : clock.DeltaTime()) * s->timeScale;
    // An unstarted tween goes on even with no time to add, so it can capture its start value, and
    // one without duration can finish.
    if (dt <= 0 && s->started) continue;
    if (detail::Advance(*s, dt) && !s->killed) {
      s->killed = true;
      if (s->onComplete) {
        auto callback = s->onComplete;
        callback();
      }
    }
  }
  --walking_;
  // Only the outermost walk erases, since an inner one would shift the indices its caller is
  // using. Adopted steps can go from the list, as their sequence holds them.
  if (walking_ == 0) {
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const auto& s) { return s->killed || s->inSequence; }),
                  tweens_.end());
  }
}

}  // namespace ql
