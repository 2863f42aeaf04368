/*
 * Ties each concrete physics type to the string that data files use for it, so changing a string
 * here breaks data that holds the old one. Collider itself is left out: it has pure virtual
 * methods and cannot be created.
 */
#include "engine/core/type_registry.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"

namespace ql {

void RegisterPhysicsTypes() {
  TypeRegistry::RegisterComponent<RigidBody>("RigidBody");
  TypeRegistry::RegisterComponent<BoxCollider>("BoxCollider");
  TypeRegistry::RegisterComponent<SphereCollider>("SphereCollider");
  TypeRegistry::RegisterComponent<CapsuleCollider>("CapsuleCollider");
  TypeRegistry::RegisterComponent<MeshCollider>("MeshCollider");
  TypeRegistry::RegisterComponent<HingeJoint>("HingeJoint");
  TypeRegistry::RegisterAsset<PhysicsSettings>("PhysicsSettings");
}

}  // namespace ql
