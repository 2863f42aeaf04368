// What a tag promises: an arrow breaks an object tagged "Crate", "Destructible", "Explosive"
// or "BalancingProp" through the component of that name on it or on an ancestor. An object
// that carries the tag without the component would take the arrow and break never, so the
// data check refuses it.
#pragma once

#include <string>
#include <vector>

namespace ql {

class SceneObject;

// One text per object of the tree whose tag promises a component it lacks.
std::vector<std::string> PropTagProblems(const SceneObject& root);

}  // namespace ql
