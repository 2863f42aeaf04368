// Builds a Puppet (ragdoll) for a character made with the humanoid rig: eleven bodies
// (hips, chest at Spine1, head, upper and lower arms, upper and lower legs) nested under the
// hips like the bones, each a "mixamorig:" bone name, with a capsule, box or sphere collider
// carrying the given tag and layer, hinged to its parent within the limits below.
//
// Build from a rig at rest (as BuildHumanoidRig leaves it): joint limits are measured from
// the pose at build time. Cost: 12 objects, 11 bodies, 11 colliders and 10 joints.
#pragma once

#include <string>
#include <string_view>

#include "engine/anim/humanoid_rig.h"
#include "engine/puppet/puppet.h"

namespace ql {

class HingeJoint;

struct PuppetOptions {
  float height = 18;  // of the rig (as built)
  float bulk = 1;     // widens the colliders
  float mass = 100;   // of the whole body, spread over the parts
  std::string tag = "Puppet";
  int layer = 0;
  PuppetMode mode = PuppetMode::Active;
};

// Hinge limits of a body part about its X axis (degrees, positive pitches an upright part
// forward and swings a hanging one backward): knees only fold back, elbows only forward.
// False for a name that is not a jointed part.
bool PuppetJointLimits(std::string_view boneName, float& minDegrees, float& maxDegrees);
// Sets a part's hinge limits to that range, given the part's current turn from rest. A
// connected hinge is asked where its zero lies; one not made yet is taken to count from rest.
void ApplyPuppetJointLimits(HingeJoint& joint, std::string_view boneName, float currentTurnDegrees);

// Adds an object "Puppet" under owner (last child) with a Puppet whose target is the rig's
// root, and the parts under it (the hips its first child).
Puppet& BuildPuppet(SceneObject& owner, const HumanoidRig& rig, const PuppetOptions& options = {});
// The same, onto an existing Puppet component (whose object must have no children yet).
void BuildPuppetParts(Puppet& puppet, const HumanoidRig& rig, const PuppetOptions& options = {});

}  // namespace ql
