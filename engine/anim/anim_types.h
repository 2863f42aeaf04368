// Registers the animation module's components and data assets with the TypeRegistry:
// components "AnimationStateMachine", "RigShape", "RigSkin", "HumanoidBody"; assets
// "AnimationClip", "AnimationController". Call once at start, before data is read.
#pragma once

namespace ql {
void RegisterAnimTypes();
}
