/*
 * Ties each asset and component type to the name string it is looked up by, so changing a string
 * breaks data that uses the old one.
 */
#include "engine/anim/anim_types.h"

#include "engine/anim/animation_state_machine.h"
#include "engine/anim/humanoid_rig.h"
#include "engine/core/type_registry.h"

namespace ql {

void RegisterAnimTypes() {
  TypeRegistry::RegisterAsset<AnimationClip>("AnimationClip");
  TypeRegistry::RegisterAsset<AnimationController>("AnimationController");
  TypeRegistry::RegisterComponent<AnimationStateMachine>("AnimationStateMachine");
  TypeRegistry::RegisterComponent<HumanoidBody>("HumanoidBody");
}

}  // namespace ql
