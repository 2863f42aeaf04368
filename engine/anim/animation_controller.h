// AnimationController: the data of an animation state machine. Named parameters (triggers,
// bools, floats), and layers of states (a clip, a speed, a loop mode) joined by transitions
// that fire on conditions and blend over a time. Layers play at once; a later layer
// overrides the bones of its mask (the upper body drawing a bow over running legs).
//
// Guarantees: Validate() reports every dangling state, parameter or clip and every wrong
// condition with the field that holds it; an asset that failed validation never plays.
// Transitions are tried in the order written, any-state ones of a layer first.
// Does not: hold playback state (the AnimationStateMachine component does) or load files.
// Cost: nothing at run time beyond the memory of its tables; validation resolves every name
// to an index once, so the component never compares strings per frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/fields.h"

namespace ql {

enum class AnimParameterKind { Trigger, Bool, Float };
template <>
struct EnumNames<AnimParameterKind> {
  static constexpr std::pair<AnimParameterKind, const char*> kEntries[] = {
      {AnimParameterKind::Trigger, "Trigger"},
      {AnimParameterKind::Bool, "Bool"},
      {AnimParameterKind::Float, "Float"}};
};

struct AnimParameter {
  std::string name;
  AnimParameterKind kind = AnimParameterKind::Trigger;
  bool defaultBool = false;
  float defaultFloat = 0;

  static void DeclareFields(FieldList<AnimParameter>& f) {
    f.Add("name", &AnimParameter::name)
        .Add("kind", &AnimParameter::kind)
        .Add("defaultBool", &AnimParameter::defaultBool)
        .Add("defaultFloat", &AnimParameter::defaultFloat);
  }
};

// How a state repeats its clip: as the clip says, always, or once (holding the last pose).
enum class StateLoop { Clip, Loop, Once };
template <>
struct EnumNames<StateLoop> {
  static constexpr std::pair<StateLoop, const char*> kEntries[] = {
      {StateLoop::Clip, "Clip"}, {StateLoop::Loop, "Loop"}, {StateLoop::Once, "Once"}};
};

struct AnimState {
  std::string name;
  std::shared_ptr<AnimationClip> clip;  // none: the state leaves the layer's bones at rest
  float speed = 1;
  StateLoop loop = StateLoop::Clip;

  static void DeclareFields(FieldList<AnimState>& f) {
    f.Add("name", &AnimState::name)
        .Add("clip", &AnimState::clip)
        .Add("speed", &AnimState::speed)
        .Add("loop", &AnimState::loop);
  }
  bool Loops() const {
    return loop == StateLoop::Loop || (loop == StateLoop::Clip && clip && clip->loop);
  }
};

// Set: a trigger is set. True/False: a bool. Above/Below: a float against value.
enum class AnimTest { Set, True, False, Above, Below };
template <>
struct EnumNames<AnimTest> {
  static constexpr std::pair<AnimTest, const char*> kEntries[] = {{AnimTest::Set, "Set"},
                                                                  {AnimTest::True, "True"},
                                                                  {AnimTest::False, "False"},
                                                                  {AnimTest::Above, "Above"},
                                                                  {AnimTest::Below, "Below"}};
};

struct AnimCondition {
  std::string parameter;
  AnimTest test = AnimTest::Set;
  float value = 0;

  static void DeclareFields(FieldList<AnimCondition>& f) {
    f.Add("parameter", &AnimCondition::parameter)
        .Add("test", &AnimCondition::test)
        .Add("value", &AnimCondition::value);
  }
  int parameterIndex = -1;  // resolved by Validate
};

struct AnimTransition {
  std::string from;           // a state of the layer; ignored when fromAnyState
  bool fromAnyState = false;  // may leave whichever state plays
  bool toSelf = false;        // an any-state transition may restart the state that plays
  std::string to;
  std::vector<AnimCondition> conditions;
  float blend = 0.1f;   // seconds of cross-fade
  float exitTime = -1;  // >= 0: also waits until the state has played this many clip lengths

  static void DeclareFields(FieldList<AnimTransition>& f) {
    f.Add("from", &AnimTransition::from)
        .Add("fromAnyState", &AnimTransition::fromAnyState)
        .Add("toSelf", &AnimTransition::toSelf)
        .Add("to", &AnimTransition::to)
        .Add("conditions", &AnimTransition::conditions)
        .Add("blend", &AnimTransition::blend)
        .Add("exitTime", &AnimTransition::exitTime)
        .Range(0, 100);
  }
  int fromIndex = -1, toIndex = -1;  // resolved by Validate
};

struct AnimLayer {
  std::string name;
  // Bones whose subtrees this layer drives; empty: every bone its clips name.
  std::vector<std::string> mask;
  float weight = 1;
  std::string defaultState;
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;

  static void DeclareFields(FieldList<AnimLayer>& f) {
    f.Add("name", &AnimLayer::name)
        .Add("mask", &AnimLayer::mask)
        .Add("weight", &AnimLayer::weight)
        .Add("defaultState", &AnimLayer::defaultState)
        .Add("states", &AnimLayer::states)
        .Add("transitions", &AnimLayer::transitions);
  }
  int defaultIndex = -1;  // resolved by Validate
  int FindState(std::string_view stateName) const;
};

class AnimationController {
 public:
  std::vector<AnimParameter> parameters;
  std::vector<AnimLayer> layers;
  std::string sourceFile;  // the data file it was read from (set by the loader), for messages

  static void DeclareFields(FieldList<AnimationController>& f) {
    f.Add("parameters", &AnimationController::parameters)
        .Add("layers", &AnimationController::layers);
  }

  // Resolves names and checks the data (and every clip it uses). Returns one message per
  // problem naming the field; an empty list means the controller can play.
  std::vector<std::string> Validate();
  bool IsValid() const { return valid_; }

  int FindParameter(std::string_view name) const;

 private:
  bool valid_ = false;
};

}  // namespace ql
