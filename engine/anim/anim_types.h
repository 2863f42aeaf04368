// Registers the animation module's components and data assets with the TypeRegistry:
// components "AnimationStateMachine", "HumanoidBody"; assets
// "AnimationClip", "AnimationController". Call once at start, before data is read.
#pragma once

namespace ql {
void RegisterAnimTypes();
}
