// The physics module: rigid bodies, colliders, triggers, contacts, ray casts, hinge joints
// and swept fast movers on Bullet. Include the headers of the parts you use; this one only
// declares the type registration the program calls once at start.
#pragma once

namespace ql {

// Registers RigidBody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider and
// HingeJoint by name for data files, and the PhysicsSettings data asset.
void RegisterPhysicsTypes();

}  // namespace ql
