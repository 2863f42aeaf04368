/*
 * Checks a scene tree against a table that pairs each tag with the component it needs.
 * PropTagProblems starts Walk at the root, and each broken promise adds one text; an empty result
 * means none was found.
 */
#include "game/hero/prop_tags.h"

#include "engine/core/world.h"
#include "game/hero/balancing_prop.h"
#include "game/hero/crate.h"
#include "game/hero/destructible.h"
#include "game/hero/explosive.h"

namespace ql {
namespace {

struct Promise {
  const char* tag;
  const char* component;
  bool (*carries)(const SceneObject&);
};

// Gives each component type a plain function of the same signature, so the table can hold them
// side by side. A component on a parent counts too.
template <class T>
bool Carries(const SceneObject& object) {
  return object.GetInParents<T>() != nullptr;
}

constexpr Promise kPromises[] = {
    {"Crate", "Crate", &Carries<Crate>},
    {"Destructible", "Destructible", &Carries<Destructible>},
    {"Explosive", "Explosive", &Carries<Explosive>},
    {"BalancingProp", "BalancingProp", &Carries<BalancingProp>},
};

// Builds the path from the object upwards, putting each ancestor in front, as in
// "Level/Props/Box".
std::string PathOf(const SceneObject& object) {
  std::string path = object.Name();
  for (const Transform* up = object.GetTransform().Parent(); up; up = up->Parent())
    path = up->Object().Name() + "/" + path;
  return path;
}

// Reports a parent before its children; an object with two unmet tags gets two texts.
void Walk(const SceneObject& object, std::vector<std::string>& out) {
  for (const Promise& promise : kPromises) {
    if (object.HasTag(promise.tag) && !promise.carries(object)) {
      out.push_back("\"" + PathOf(object) + "\" is tagged \"" + promise.tag + "\" but has no " +
                    promise.component + " component on it or above it, so an arrow cannot break it");
    }
  }
  for (const Transform* child : object.GetTransform().Children()) Walk(child->Object(), out);
}

}  // namespace

std::vector<std::string> PropTagProblems(const SceneObject& root) {
  std::vector<std::string> out;
  Walk(root, out);
  return out;
}

}  // namespace ql
