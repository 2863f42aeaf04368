/*
 * Plays a controller's layers on the bones below one object: each layer has a current state with
 * its own clock, and each animated bone has one channel that the layers write in order. Bind turns
 * names into indices, and EnsureBound runs it when the controller pointer has changed, so the
 * frame work uses indices alone. Advance tests transitions and moves the clock layer by layer,
 * then composes and writes the pose, and only then hands the collected events to receivers. While
 * culled it skips the pose and sets poseStale_, which Enter and SetCulled settle through
 * CatchUpPose. Update, OnSuspend, OnResume and CatchUp share clockAt_, the game time the layer
 * clocks stand at.
 */
#include "engine/anim/animation_state_machine.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/humanoid_rig.h"
#include "engine/core/log.h"

namespace ql {
namespace {

// Maps a state's unwrapped clock to a time inside the clip. With a length of 2, a clock of 5 gives
// 1 when looping and 2, the last pose, when not.
float LocalTimeOf(const AnimationClip& clip, bool loops, double time) {
  const double length = clip.Length();
  // An empty clip has the single time 0; going on would pass 0 to fmod, which yields NaN.
  if (length <= 0) return 0;
  if (!loops) return static_cast<float>(std::clamp(time, 0.0, length));
  double t = std::fmod(time, length);
  // fmod keeps the sign of its first argument: -0.5 in a clip of length 2 stays -0.5 and becomes
  // 1.5 here.
  if (t < 0) t += length;
  return static_cast<float>(t);
}

// A mask root counts as part of its own subtree, and an empty list lets every bone through.
bool InMask(const Transform& bone, const std::vector<Transform*>& maskRoots) {
  if (maskRoots.empty()) return true;
  for (const Transform* root : maskRoots) {
    if (&bone == root || bone.IsChildOf(*root)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> AnimationStateMachine::Validate() const {
  std::vector<std::string> problems;
  if (!controller) return problems;
  const Transform& root = GetTransform();
  // A HumanoidBody builds the whole rig when it wakes, unless the data lists the bones.
  const bool rigBuilt =
      Object().Get<HumanoidBody>() && !root.FindDeep(HumanoidBoneName(HumanoidBone::Hips));
  auto isBone = [&](const std::string& name) {
    // An empty name stands for the object itself, as it does in Bind's findBone.
    if (name.empty() || root.FindDeep(name)) return true;
    if (!rigBuilt) return false;
    for (int b = 0; b < kHumanoidBoneCount; ++b) {
      if (name == HumanoidBoneName(static_cast<HumanoidBone>(b))) return true;
    }
    return false;
  };
  const std::string under = ", which is not under \"" + Object().Name() + "\"";
  for (const AnimLayer& layer : controller->layers) {
    for (std::size_t m = 0; m < layer.mask.size(); ++m) {
      if (isBone(layer.mask[m])) continue;
      problems.push_back("controller: layer \"" + layer.name + "\" of " + controller->sourceFile +
                         " masks the bone \"" + layer.mask[m] + "\"" + under);
    }
    for (const AnimState& state : layer.states) {
      if (!state.clip) continue;
      const std::vector<BoneTrack>& tracks = state.clip->tracks;
      for (std::size_t t = 0; t < tracks.size(); ++t) {
        if (isBone(tracks[t].bone)) continue;
        problems.push_back("controller: the clip " + state.clip->sourceFile +
                           " animates the bone \"" + tracks[t].bone + "\" (tracks[" +
                           std::to_string(t) + "])" + under);
      }
    }
  }
  // A clip shared by several states is one problem per bone.
  std::sort(problems.begin(), problems.end());
  // unique drops only neighbouring duplicates, so it depends on the sort before it.
  problems.erase(std::unique(problems.begin(), problems.end()), problems.end());
  return problems;
}

void AnimationStateMachine::SetController(std::shared_ptr<AnimationController> next) {
  controller = std::move(next);
  // Forgetting the bound pointer makes EnsureBound bind again even when the same controller is
  // passed in, which is what restarts its layers.
  bound_ = nullptr;
  EnsureBound();
}

void AnimationStateMachine::WarnOnce(const std::string& message) {
  if (std::find(warned_.begin(), warned_.end(), message) != warned_.end()) return;
  warned_.push_back(message);
  Log::Warning("{}", message);
}

// The controller field is public and may be assigned directly, so the comparison with bound_
// catches a swap that did not go through SetController.
bool AnimationStateMachine::EnsureBound() {
  if (bound_ != controller.get()) Bind();
  if (!controller) return false;
  return playable_;
}

void AnimationStateMachine::Bind() {
  // Recorded before anything can fail: a controller with problems is then bound but not playable,
  // and its errors are logged once instead of on each call.
  bound_ = controller.get();
  playable_ = false;
  poseStale_ = false;
  values_.clear();
  channels_.clear();
  layers_.clear();
  if (!controller) return;
  if (!controller->IsValid()) {
    // Validate also fills in the state and parameter indices that the rest of the class uses
    // unchecked, so a controller that has not passed it must not get beyond this block.
    const auto problems = controller->Validate();
    if (!problems.empty()) {
      for (const std::string& p : problems) {
        Log::Error("Animation controller of \"{}\": {}", Object().Name(), p);
      }
      return;
    }
  }
  // values_ runs parallel to controller->parameters, so a condition's parameterIndex indexes both.
  for (const AnimParameter& p : controller->parameters) {
    values_.push_back(p.kind == AnimParameterKind::Float  ? p.defaultFloat
                      : p.kind == AnimParameterKind::Bool ? (p.defaultBool ? 1.0f : 0.0f)
                                                          : 0.0f);
  }
  Transform& root = GetTransform();
  auto findBone = [&](const std::string& name) -> Transform* {
    if (name.empty()) return &root;
    return root.FindDeep(name);
  };
  // Gives each bone one channel however many layers animate it, so a later layer can read and
  // blend over what earlier ones wrote. The bone's local pose at the time of binding becomes its
  // rest pose.
  auto channelOf = [&](Transform& bone) {
    for (std::size_t i = 0; i < channels_.size(); ++i) {
      if (channels_[i].bone.Get() == &bone.Object()) return static_cast<int>(i);
    }
    Channel c;
    c.bone = &bone.Object();
    c.restPosition = c.position = bone.LocalPosition();
    c.restRotation = c.rotation = bone.LocalRotation();
    channels_.push_back(c);
    return static_cast<int>(channels_.size() - 1);
  };

  for (const AnimLayer& layer : controller->layers) {
    LayerRun run;
    std::vector<Transform*> maskRoots;
    for (const std::string& name : layer.mask) {
      if (Transform* t = findBone(name)) {
        maskRoots.push_back(t);
      } else {
        WarnOnce("Animation layer \"" + layer.name + "\" on \"" + Object().Name() +
                 "\": no bone named \"" + name + "\" for its mask");
      }
    }
    // Slots: every bone a clip of this layer names, inside the mask.
    std::vector<std::string> slotNames;
    for (const AnimState& state : layer.states) {
      if (!state.clip) continue;
      for (const BoneTrack& track : state.clip->tracks) {
        if (std::find(slotNames.begin(), slotNames.end(), track.bone) != slotNames.end()) continue;
        Transform* bone = findBone(track.bone);
        if (!bone) {
          WarnOnce("Animation of \"" + Object().Name() + "\": no bone named \"" + track.bone +
                   "\" (state \"" + state.name + "\")");
          continue;
        }
        if (!InMask(*bone, maskRoots)) continue;
        // The name and its channel are pushed together, so slot s means the same bone in
        // slotNames, run.channels, each row of run.track and the from/out poses.
        slotNames.push_back(track.bone);
        run.channels.push_back(channelOf(*bone));
      }
    }
    // Every state gets a row, even one without a clip, because Compose picks the row by state
    // index. If the slots are hips, spine and arm, and a clip has tracks for hips and spine only,
    // in that order, its row is {0, 1, -1}.
    for (const AnimState& state : layer.states) {
      std::vector<int> tracks(slotNames.size(), -1);
      if (state.clip) {
        for (std::size_t s = 0; s < slotNames.size(); ++s)
          tracks[s] = state.clip->FindTrack(slotNames[s]);
      }
      run.track.push_back(std::move(tracks));
    }
    // The out pose starts at rest, so a transition on the very first frame already has a pose to
    // blend from.
    for (int ch : run.channels) {
      run.outRotation.push_back(channels_[static_cast<std::size_t>(ch)].restRotation);
      run.outPosition.push_back(channels_[static_cast<std::size_t>(ch)].restPosition);
    }
    run.fromRotation = run.outRotation;
    run.fromPosition = run.outPosition;
    run.state = layer.defaultIndex;
    layers_.push_back(std::move(run));
  }
  // Reached only when everything above is built; the early returns leave the machine unplayable.
  playable_ = true;
}

// Returns the index into values_, or -1 if the name is unknown, the kind differs or nothing is
// playable; setters then do nothing and getters return false or 0. It binds on demand, so a value
// set before the first Update is not overwritten by the defaults later.
int AnimationStateMachine::Parameter(std::string_view name, AnimParameterKind kind) {
  if (!EnsureBound()) {
    // An unplayable controller has already had its problems logged by Bind, so only a missing one
    // is reported here.
    if (!controller)
      WarnOnce("Animation of \"" + Object().Name() + "\" has no controller (parameter \"" +
               std::string(name) + "\")");
    return -1;
  }
  const int index = controller->FindParameter(name);
  if (index < 0) {
    WarnOnce("Animation of \"" + Object().Name() + "\": no parameter named \"" + std::string(name) +
             "\"");
    return -1;
  }
  if (controller->parameters[static_cast<std::size_t>(index)].kind != kind) {
    WarnOnce("Animation of \"" + Object().Name() + "\": parameter \"" + std::string(name) +
             "\" is a " + EnumName(controller->parameters[static_cast<std::size_t>(index)].kind) +
             ", not a " + EnumName(kind));
    return -1;
  }
  return index;
}

// A trigger is a flag, not a count: setting it twice before a transition uses it fires one
// transition.
void AnimationStateMachine::SetTrigger(std::string_view name) {
  if (int i = Parameter(name, AnimParameterKind::Trigger); i >= 0)
    values_[static_cast<std::size_t>(i)] = 1;
}
void AnimationStateMachine::ResetTrigger(std::string_view name) {
  if (int i = Parameter(name, AnimParameterKind::Trigger); i >= 0)
    values_[static_cast<std::size_t>(i)] = 0;
}
bool AnimationStateMachine::IsTriggerSet(std::string_view name) {
  const int i = Parameter(name, AnimParameterKind::Trigger);
  return i >= 0 && values_[static_cast<std::size_t>(i)] != 0;
}
void AnimationStateMachine::SetBool(std::string_view name, bool value) {
  if (int i = Parameter(name, AnimParameterKind::Bool); i >= 0)
    values_[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
}
bool AnimationStateMachine::GetBool(std::string_view name) {
  const int i = Parameter(name, AnimParameterKind::Bool);
  return i >= 0 && values_[static_cast<std::size_t>(i)] != 0;
}
void AnimationStateMachine::SetFloat(std::string_view name, float value) {
  if (int i = Parameter(name, AnimParameterKind::Float); i >= 0)
    values_[static_cast<std::size_t>(i)] = value;
}
float AnimationStateMachine::GetFloat(std::string_view name) {
  const int i = Parameter(name, AnimParameterKind::Float);
  return i >= 0 ? values_[static_cast<std::size_t>(i)] : 0.0f;
}

bool AnimationStateMachine::Play(std::string_view state, float blend) {
  if (!EnsureBound()) {
    WarnOnce("Animation of \"" + Object().Name() + "\" cannot play \"" + std::string(state) +
             "\": no playable controller");
    return false;
  }
  for (std::size_t l = 0; l < controller->layers.size(); ++l) {
    const int s = controller->layers[l].FindState(state);
    if (s < 0) continue;
    // Entering the state that already plays would reset its clock, so that case only reports
    // success. Negative blends are treated as an immediate switch.
    if (layers_[l].state != s) Enter(static_cast<int>(l), s, std::max(0.0f, blend));
    return true;
  }
  WarnOnce("Animation of \"" + Object().Name() + "\": no state named \"" + std::string(state) +
           "\"");
  return false;
}

// The view points at the name inside the controller, so it must not be kept beyond the
// controller's life or a change to its states.
std::string_view AnimationStateMachine::CurrentState(int layer) {
  if (!EnsureBound() || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  return controller->layers[static_cast<std::size_t>(layer)]
      .states[static_cast<std::size_t>(layers_[static_cast<std::size_t>(layer)].state)]
      .name;
}

// The result is not wrapped: 2.5 means two and a half passes of a looping clip, which lets
// exitTime ask for several loops.
float AnimationStateMachine::NormalizedTime(int layer) {
  if (!EnsureBound() || layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
  const LayerRun& run = layers_[static_cast<std::size_t>(layer)];
  const AnimState& state = controller->layers[static_cast<std::size_t>(layer)]
                               .states[static_cast<std::size_t>(run.state)];
  const float length = state.clip ? state.clip->Length() : 0.0f;
  // Without a clip length there is nothing to divide by. The state counts as played through once
  // its clock has moved, so an exitTime of up to 1 can still be met.
  if (length <= 0) return run.time > 0 ? 1.0f : 0.0f;
  return static_cast<float>(run.time / length);
}

bool AnimationStateMachine::InTransition(int layer) {
  if (!EnsureBound() || layer < 0 || layer >= static_cast<int>(layers_.size())) return false;
  const LayerRun& run = layers_[static_cast<std::size_t>(layer)];
  return run.blendElapsed < run.blendLength;
}

// Switches the state and freezes the layer's last output as the pose to fade from. When this
// interrupts another fade, that output is the half-blended pose, so the motion does not jump.
void AnimationStateMachine::Enter(int layerIndex, int state, float blend) {
  if (poseStale_) CatchUpPose();  // the blend starts from the pose shown now
  LayerRun& run = layers_[static_cast<std::size_t>(layerIndex)];
  run.state = state;
  run.time = 0;
  run.fromRotation = run.outRotation;
  run.fromPosition = run.outPosition;
  run.blendLength = blend;
  run.blendElapsed = 0;
}

void AnimationStateMachine::TryTransitions(int layerIndex) {
  const AnimLayer& layer = controller->layers[static_cast<std::size_t>(layerIndex)];
  LayerRun& run = layers_[static_cast<std::size_t>(layerIndex)];
  // Measured before this frame's step, so exitTime is compared with the clock the previous frame
  // left.
  const float normalized = NormalizedTime(layerIndex);
  // The first pass takes the any-state transitions, the second those leaving the current state.
  for (int pass = 0; pass < 2; ++pass) {
    for (const AnimTransition& tr : layer.transitions) {
      if (pass == 0 ? !tr.fromAnyState : (tr.fromAnyState || tr.fromIndex != run.state)) continue;
      // Without this, an any-state transition on a bool that stays true would restart its own
      // target every frame.
      if (tr.fromAnyState && tr.toIndex == run.state && !tr.toSelf) continue;
      if (tr.exitTime >= 0 && normalized < tr.exitTime) continue;
      // With no conditions this stays true, so such a transition fires as soon as its exitTime, if
      // it has one, is reached.
      bool holds = true;
      for (const AnimCondition& c : tr.conditions) {
        const float v = values_[static_cast<std::size_t>(c.parameterIndex)];
        switch (c.test) {
          case AnimTest::Set:
          case AnimTest::True:
            holds = v != 0;
            break;
          case AnimTest::False:
            holds = v == 0;
            break;
          case AnimTest::Above:
            // Both float tests are strict: a parameter equal to the value passes neither Above nor
            // Below.
            holds = v > c.value;
            break;
          case AnimTest::Below:
            holds = v < c.value;
            break;
        }
        if (!holds) break;
      }
      if (!holds) continue;
      // Triggers are cleared only after every condition has held, so a transition that fails on
      // another condition leaves them set. The value is shared by all layers: a trigger used by
      // layer 0 reads as unset when layer 1 is tested.
      for (const AnimCondition& c : tr.conditions) {
        if (c.test == AnimTest::Set) values_[static_cast<std::size_t>(c.parameterIndex)] = 0;
      }
      Enter(layerIndex, tr.toIndex, tr.blend);
      return;
    }
  }
}

void AnimationStateMachine::AdvanceLayer(int layerIndex, double dt) {
  LayerRun& run = layers_[static_cast<std::size_t>(layerIndex)];
  const AnimState& state = controller->layers[static_cast<std::size_t>(layerIndex)]
                               .states[static_cast<std::size_t>(run.state)];
  // The fade runs on the component's speed but not on the state's. Capping it at blendLength is
  // what makes InTransition turn false.
  run.blendElapsed = static_cast<float>(std::min<double>(run.blendLength, run.blendElapsed + dt));
  const double from = run.time;
  const double to = from + dt * state.speed;
  // Kept unwrapped and in double: NormalizedTime needs the loops counted, and LocalTimeOf wraps it
  // for sampling.
  run.time = to;
  if (!state.clip || to <= from) return;
  // Events whose time (repeated every length when looping) lies in [from, to).
  const double length = state.clip->Length();
  const bool loops = state.Loops() && length > 0;
  for (const ClipEvent& e : state.clip->events) {
    if (!loops) {
      // The end is exclusive, so an event lying exactly on it is raised by the next step and not
      // by both.
      if (e.time >= from && e.time < to) fired_.push_back({&e.operation});
      continue;
    }
    // Finds the first repeat at or after from. With length 2, an event at 0.5 and a step from 1.9
    // to 2.6, k is ceil(0.7) = 1, so t is 2.5 and the event fires once.
    double k = std::ceil((from - e.time) / length);
    int guard = 0;  // a huge step still raises each event a bounded number of times
    for (double t = e.time + k * length; t < to && guard < 16; t += length, ++guard) {
      // Rounding in k can put t just below from, in the span the previous step covered.
      if (t >= from) fired_.push_back({&e.operation});
    }
  }
}

// Rebuilds all channels from rest, so nothing accumulates between frames. Layers run in order,
// each starting from what those before it left in the channel. It changes no clocks, which lets
// CatchUpPose call it at any moment.
void AnimationStateMachine::Compose() {
  for (Channel& c : channels_) {
    c.position = c.restPosition;
    c.rotation = c.restRotation;
  }
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    LayerRun& run = layers_[l];
    const AnimLayer& layer = controller->layers[l];
    const AnimState& state = layer.states[static_cast<std::size_t>(run.state)];
    const std::vector<int>& tracks = run.track[static_cast<std::size_t>(run.state)];
    const float localTime = state.clip ? LocalTimeOf(*state.clip, state.Loops(), run.time) : 0.0f;
    // A zero blend length counts as finished, which also avoids 0/0. A fade 0.05 s into 0.2 s
    // gives 0.25.
    const float blendU = run.blendLength > 0 ? run.blendElapsed / run.blendLength : 1.0f;
    for (std::size_t s = 0; s < run.channels.size(); ++s) {
      Channel& c = channels_[static_cast<std::size_t>(run.channels[s])];
      // A slot the current state has no track for keeps these values, so the layers below, or the
      // rest pose, show through.
      Quat rotation = c.rotation;
      Vec3 position = c.position;
      if (tracks[s] >= 0) {
        const BoneSample sample =
            state.clip->Sample(state.clip->tracks[static_cast<std::size_t>(tracks[s])], localTime);
        if (sample.hasRotation) rotation = sample.rotation;
        if (sample.hasOffset) position = c.restPosition + sample.offset * offsetScale;
      }
      if (blendU < 1) {
        rotation = glm::slerp(run.fromRotation[s], rotation, blendU);
        position = glm::mix(run.fromPosition[s], position, blendU);
      }
      // Stored before the layer weight is applied, because Enter fades between poses of this layer
      // and the weight is applied again afterwards.
      run.outRotation[s] = rotation;
      run.outPosition[s] = position;
      if (layer.weight >= 1) {
        c.rotation = rotation;
        c.position = position;
      } else {
        // A weight of 0.25 moves the bone a quarter of the way from the layers below towards this
        // one.
        c.rotation = glm::slerp(c.rotation, rotation, layer.weight);
        c.position = glm::mix(c.position, position, layer.weight);
      }
    }
  }
}

void AnimationStateMachine::Write() {
  for (Channel& c : channels_) {
    // The reference comes back null once the bone is gone, and its channel is then skipped.
    if (SceneObject* bone = c.bone.Get())
      bone->GetTransform().SetLocalPose(c.position, glm::normalize(c.rotation));
  }
}

void AnimationStateMachine::CatchUpPose() {
  // The pose shown now is the one of the clocks as the last frame left them: layers this
  // Advance already moved on are composed at their clocks from before it.
  poseStale_ = false;
  // Swapping the clocks is enough: the first Enter of an Advance clears poseStale_, so no layer
  // has changed its state by the time this runs.
  for (std::size_t l = 0; l < advancedLayers_; ++l) {
    std::swap(layers_[l].time, clocksBefore_[l].time);
    std::swap(layers_[l].blendElapsed, clocksBefore_[l].blendElapsed);
  }
  Compose();
  // The second swap puts the advanced clocks back, leaving only the out poses and channels
  // changed.
  for (std::size_t l = 0; l < advancedLayers_; ++l) {
    std::swap(layers_[l].time, clocksBefore_[l].time);
    std::swap(layers_[l].blendElapsed, clocksBefore_[l].blendElapsed);
  }
}

void AnimationStateMachine::SetCulled(bool culled) {
  if (culled == culled_) return;
  culled_ = culled;
  // A machine that is not live must leave the bones to whatever else drives them.
  if (culled || !poseStale_ || !IsLive() || !EnsureBound()) return;
  CatchUpPose();
  Write();
}

void AnimationStateMachine::Dispatch() {
  if (fired_.empty()) return;
  // Receivers may change this object (add, remove or destroy components): walk a snapshot.
  std::vector<Ref<Component>> receivers;
  for (const auto& c : Object().Components()) {
    if (dynamic_cast<AnimationEventReceiver*>(c.get()) && !c->IsDestroyed())
      receivers.emplace_back(c.get());
  }
  // Taken out of the member first, since a receiver may call back into this object and collect new
  // events while the loop runs.
  const std::vector<FiredEvent> fired = std::move(fired_);
  fired_.clear();
  // The fired events point at strings inside the controller's clips, so it has to outlive the
  // loop.
  const std::shared_ptr<AnimationController> keep = controller;  // operations may swap it
  for (const FiredEvent& e : fired) {
    bool answered = false;
    for (const Ref<Component>& r : receivers) {
      // Looked up again for each event, as an earlier one may have destroyed the receiver.
      Component* c = r.Get();
      if (!c || c->IsDestroyed()) continue;
      // The |= does not short-circuit, so each receiver hears the event even after another has
      // answered it.
      answered |= dynamic_cast<AnimationEventReceiver*>(c)->OnAnimationEvent(*e.operation);
    }
    if (!answered) {
      WarnOnce("Animation event \"" + *e.operation + "\" on \"" + Object().Name() +
               "\" has no receiver");
    }
  }
}

void AnimationStateMachine::Advance(float dt) {
  if (!EnsureBound()) return;
  const double step = static_cast<double>(std::max(0.0f, dt)) * speed;
  // With a stale pose, a transition in a later layer needs the clocks that earlier layers had
  // before this step, so they are saved for CatchUpPose.
  if (poseStale_) {
    clocksBefore_.resize(layers_.size());
    for (std::size_t l = 0; l < layers_.size(); ++l)
      clocksBefore_[l] = {layers_[l].time, layers_[l].blendElapsed};
  }
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    TryTransitions(static_cast<int>(l));
    AdvanceLayer(static_cast<int>(l), step);
    // Updated after each layer so that CatchUpPose knows which clocks to turn back; once the pose
    // has been caught up there are none.
    advancedLayers_ = poseStale_ ? l + 1 : 0;
  }
  advancedLayers_ = 0;
  if (culled_) {
    poseStale_ = true;
  } else {
    poseStale_ = false;
    Compose();
    Write();
  }
  // Last, because receivers may swap the controller or change states, which would upset the layer
  // loop and the pose above.
  Dispatch();
}

void AnimationStateMachine::Update() {
  const Clock& clock = GetWorld().Time();
  // The catch-up span runs up to the current frame time and so already includes this frame's
  // delta; advancing by that as well would count it twice.
  if (catchUpPending_) {
    CatchUp();
    return;
  }
  if (caughtUpFrame_ == clock.FrameCount()) return;  // resumed earlier in this frame
  Advance(clock.DeltaTime());
  clockAt_ = clock.Time();
}

void AnimationStateMachine::OnDisable() {
  // A disabled machine's clocks stop for good: nothing to catch up on later.
  clockAt_ = -1;
  catchUpPending_ = false;
}

void AnimationStateMachine::OnSuspend() {
  // The clocks stand where the last Update left them (this frame's, or the one before when
  // the suspension comes earlier in the frame).
  if (clockAt_ < 0 && !GetWorld().Time().InFixedStep()) clockAt_ = GetWorld().Time().Time();
}

void AnimationStateMachine::OnResume() {
  if (clockAt_ < 0) return;  // it never ran: nothing missed
  if (GetWorld().Time().InFixedStep()) {
    catchUpPending_ = true;  // this frame's Update does it, with the frame's time
    return;
  }
  CatchUp();
}

// Covers the missed time in one Advance: stopped at 10.0 and resumed at 12.5, it steps 2.5 s. Even
// so, each layer fires at most one transition, and a looping event is raised at most 16 times.
void AnimationStateMachine::CatchUp() {
  catchUpPending_ = false;
  const Clock& clock = GetWorld().Time();
  const double missed = clock.Time() - clockAt_;
  clockAt_ = clock.Time();
  // Makes a later Update in this same frame return early.
  caughtUpFrame_ = clock.FrameCount();
  if (missed > 0) Advance(static_cast<float>(missed));
}

}  // namespace ql
