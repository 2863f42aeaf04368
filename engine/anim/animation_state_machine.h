// AnimationStateMachine: plays an AnimationController on the bones under its object. Each
// frame (Update, in scaled game time) it tries the transitions of every layer, advances the
// playing states, raises the clip events passed on the way and writes the bones' local
// rotations and positions.
//
// Guarantees: a trigger stays set until a transition that tests it fires (which clears it)
// or it is reset; at most one transition fires per layer per frame; a clip event is raised
// once each time playback passes its time (once per loop), on the AnimationEventReceiver
// components of this object, after the frame's pose is written; a disabled component writes
// nothing, so whatever else drives the bones (a ragdoll) keeps them. Unknown parameter or
// state names and controllers that fail validation are reported once each, never fatal.
// Does not: animate objects outside its subtree, or blend more than two poses per layer (a
// transition that interrupts another blends from the pose shown at that moment).
// Culled (SetCulled): for a character nobody can see, the clocks, transitions and events go
// on as ever but the pose is neither composed nor written, so the bones hold still. A pose a
// transition blends from is worked out when the transition fires, and un-culling writes the
// current pose at once: a character seen again looks exactly as if it had been posed all
// along.
// Suspended (SceneObject::SetSuspended), the clocks stop where the last frame left them; on
// resuming they catch up on the game time missed in one step (before the frame's Update
// would run, or in it when resumed during a physics step, whose clock reads the step's time),
// so a looping clip stands where it would have stood, wherever in a frame either happens.
// Cost: per frame, one sample per animated bone per layer (a binary search and an Euler
// conversion) plus a slerp per blend; culled, only the clocks and the transition tests. No
// allocation after the first frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_controller.h"
#include "engine/core/world.h"

namespace ql {

// A component that answers clip events on the animated object. Return true when the
// operation is one of yours; an event nobody answers is reported once.
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  virtual bool OnAnimationEvent(std::string_view operation) = 0;
};

class AnimationStateMachine : public Component {
 public:
  std::shared_ptr<AnimationController> controller;
  float speed = 1;
  // Scales clip offsets (written for a rig 18 units tall) to this rig.
  float offsetScale = 1;

  static void DeclareFields(FieldList<AnimationStateMachine>& f) {
    f.Add("controller", &AnimationStateMachine::controller)
        .Add("speed", &AnimationStateMachine::speed)
        .Range(0, 100)
        .Add("offsetScale", &AnimationStateMachine::offsetScale)
        .Range(0, 100);
  }

  // The loader's check: every bone the controller's masks and clips name is under this
  // object, as the data lists the bones (or as a HumanoidBody on this object will build
  // them), so that a misspelt bone is refused with its file rather than warned about mid-level.
  std::vector<std::string> Validate() const;

  // Replaces the controller; every layer restarts in its default state with default
  // parameters, and the bones' current pose becomes the rest pose.
  void SetController(std::shared_ptr<AnimationController> next);

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name);
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name);
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name);

  // Switches the first layer that has this state to it, cross-fading over blend seconds.
  // Playing the state that already plays changes nothing. False (and a warning) if no
  // layer has it.
  bool Play(std::string_view state, float blend = 0);
  void SetSpeed(float value) { speed = value < 0 ? 0 : value; }
  float Speed() const { return speed; }

  // "" when the layer does not exist or nothing is bound.
  std::string_view CurrentState(int layer = 0);
  // Clip lengths played in the current state (1 = once through).
  float NormalizedTime(int layer = 0);
  bool InTransition(int layer = 0);

  // Advances by dt seconds (before the component's speed) and writes the pose; Update
  // calls it with the frame's delta.
  void Advance(float dt);
  // Stops (true) or resumes (false) composing and writing the pose; see the top.
  void SetCulled(bool culled);
  bool IsCulled() const { return culled_; }
  void Update() override;
  void OnDisable() override;
  void OnSuspend() override;
  void OnResume() override;

 private:
  struct Channel {
    Ref<SceneObject> bone;
    Vec3 restPosition{0};
    Quat restRotation{1, 0, 0, 0};
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
  };
  struct LayerRun {
    std::vector<int> channels;            // indices into channels_
    std::vector<std::vector<int>> track;  // [state][slot]: track of the state's clip, or -1
    int state = 0;
    double time = 0;  // playback seconds in the current state
    float blendLength = 0, blendElapsed = 0;
    std::vector<Quat> fromRotation, outRotation;
    std::vector<Vec3> fromPosition, outPosition;
  };
  struct FiredEvent {
    const std::string* operation;
  };

  bool EnsureBound();
  void Bind();
  int Parameter(std::string_view name, AnimParameterKind kind);
  void WarnOnce(const std::string& message);
  void TryTransitions(int layerIndex);
  void Enter(int layerIndex, int state, float blend);
  void AdvanceLayer(int layerIndex, double dt);
  void Compose();
  void Write();
  void CatchUpPose();
  void Dispatch();
  void CatchUp();

  const AnimationController* bound_ = nullptr;
  bool playable_ = false;
  std::vector<float> values_;  // per parameter: trigger/bool as 0/1, or the float
  std::vector<Channel> channels_;
  std::vector<LayerRun> layers_;
  std::vector<FiredEvent> fired_;
  std::vector<std::string> warned_;
  bool culled_ = false;
  // The frame time the clocks stand at, -1 before the first Update since going live (Update
  // and a catch-up set it); a catch-up left to this frame's Update; the frame last caught up.
  double clockAt_ = -1;
  bool catchUpPending_ = false;
  std::uint64_t caughtUpFrame_ = ~std::uint64_t{0};
  // The layers' last composed poses are older than their clocks (culled since).
  bool poseStale_ = false;
  // While Advance runs on a stale pose: how many layers it has advanced, and their clocks
  // before it did.
  std::size_t advancedLayers_ = 0;
  struct LayerClock {
    double time;
    float blendElapsed;
  };
  std::vector<LayerClock> clocksBefore_;
};

}  // namespace ql
