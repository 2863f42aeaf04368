/*
 * Prepares a controller's tables for playback by turning the names in them into indices and
 * collecting every problem on the way. Validate walks the parameters, then each layer's states,
 * default state, transitions and conditions, using FindParameter and FindState for the lookups.
 * The indices it stores are positions in the vectors, so reordering or removing entries afterwards
 * requires another Validate.
 */
#include "engine/anim/animation_controller.h"

#include <cmath>

namespace ql {

int AnimLayer::FindState(std::string_view stateName) const {
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == stateName) return static_cast<int>(i);
  }
  return -1;
}

int AnimationController::FindParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::string> AnimationController::Validate() {
  std::vector<std::string> problems;
  for (std::size_t p = 0; p < parameters.size(); ++p) {
    const std::string where = "parameters[" + std::to_string(p) + "]";
    if (parameters[p].name.empty()) problems.push_back(where + ".name: is empty");
    // The lookup returns the first match, so a repeat finds an index other than its own. If
    // entries 0 and 2 share a name, only entry 2 is reported.
    if (FindParameter(parameters[p].name) != static_cast<int>(p)) {
      problems.push_back(where + ".name: \"" + parameters[p].name + "\" is declared twice");
    }
  }
  if (layers.empty()) problems.push_back("layers: a controller needs at least one layer");
  for (std::size_t l = 0; l < layers.size(); ++l) {
    AnimLayer& layer = layers[l];
    const std::string lw = "layers[" + std::to_string(l) + "]";
    // NaN would slip through both range comparisons, hence the separate finite test.
    if (!std::isfinite(layer.weight) || layer.weight < 0 || layer.weight > 1) {
      problems.push_back(lw + ".weight: must lie between 0 and 1");
    }
    if (layer.states.empty()) problems.push_back(lw + ".states: a layer needs at least one state");
    for (std::size_t s = 0; s < layer.states.size(); ++s) {
      AnimState& state = layer.states[s];
      const std::string sw = lw + ".states[" + std::to_string(s) + "]";
      if (state.name.empty()) problems.push_back(sw + ".name: is empty");
      if (layer.FindState(state.name) != static_cast<int>(s)) {
        problems.push_back(sw + ".name: state \"" + state.name +
                           "\" is declared twice in the layer");
      }
      if (!std::isfinite(state.speed) || state.speed < 0)
        problems.push_back(sw + ".speed: must be 0 or more");
      // A clip shared by several states is validated once if it passes; a failing one is checked
      // again and reported under each state using it. Validating may also fill in the clip's
      // length.
      if (state.clip && !state.clip->IsValid()) {
        for (const std::string& p : state.clip->Validate()) problems.push_back(sw + ".clip: " + p);
      }
    }
    // An unnamed default means the first state. In a layer without states the index is still 0,
    // but the problem reported above keeps the controller invalid.
    layer.defaultIndex = layer.defaultState.empty() ? 0 : layer.FindState(layer.defaultState);
    if (layer.defaultIndex < 0) {
      problems.push_back(lw + ".defaultState: no state named \"" + layer.defaultState + "\"");
    }
    for (std::size_t t = 0; t < layer.transitions.size(); ++t) {
      AnimTransition& tr = layer.transitions[t];
      const std::string tw = lw + ".transitions[" + std::to_string(t) + "]";
      tr.toIndex = layer.FindState(tr.to);
      if (tr.toIndex < 0) problems.push_back(tw + ".to: no state named \"" + tr.to + "\"");
      // -1 stands for both "any state" and "not found", so fromAnyState has to be consulted to
      // tell them apart.
      tr.fromIndex = tr.fromAnyState ? -1 : layer.FindState(tr.from);
      if (!tr.fromAnyState && tr.fromIndex < 0) {
        problems.push_back(tw + ".from: no state named \"" + tr.from + "\" (or set fromAnyState)");
      }
      if (!std::isfinite(tr.blend) || tr.blend < 0)
        problems.push_back(tw + ".blend: must be 0 or more seconds");
      // With neither a condition nor an exit time, nothing would hold the transition back.
      if (tr.conditions.empty() && tr.exitTime < 0) {
        problems.push_back(tw + ": a transition without conditions needs an exitTime");
      }
      for (std::size_t c = 0; c < tr.conditions.size(); ++c) {
        AnimCondition& cond = tr.conditions[c];
        const std::string cw = tw + ".conditions[" + std::to_string(c) + "]";
        cond.parameterIndex = FindParameter(cond.parameter);
        if (cond.parameterIndex < 0) {
          problems.push_back(cw + ".parameter: no parameter named \"" + cond.parameter + "\"");
          // The kind lookup below must not run with -1, which would become a huge index once cast
          // to size_t.
          continue;
        }
        const AnimParameterKind kind =
            parameters[static_cast<std::size_t>(cond.parameterIndex)].kind;
        // Each test reads one kind of value, so Above on a Bool or True on a Trigger is rejected.
        const bool fits = (cond.test == AnimTest::Set && kind == AnimParameterKind::Trigger) ||
                          ((cond.test == AnimTest::True || cond.test == AnimTest::False) &&
                           kind == AnimParameterKind::Bool) ||
                          ((cond.test == AnimTest::Above || cond.test == AnimTest::Below) &&
                           kind == AnimParameterKind::Float);
        if (!fits) {
          problems.push_back(cw + ".test: \"" + EnumName(cond.test) + "\" does not apply to the " +
                             EnumName(kind) + " parameter \"" + cond.parameter + "\"");
        }
      }
    }
  }
  // Reassigned on every call, so a controller that failed becomes usable once its data is
  // corrected and validated again.
  valid_ = problems.empty();
  return problems;
}

}  // namespace ql
