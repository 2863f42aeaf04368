// What contact callbacks and ray casts hand out. Pointers in these records are valid for the
// call they are handed to (and, for ray hits, until the end of the frame); keep a Ref to
// hold on to an object longer.
#pragma once

#include "engine/core/math.h"

namespace ql {

class Collider;
class RigidBody;
class SceneObject;

struct ContactPoint {
  Vec3 point{0};
  // Unit normal at the contact, pointing from the other collider toward the receiver.
  Vec3 normal{0};
  // Negative when the shapes overlap.
  float separation = 0;
};

// Handed to OnCollisionEnter/Stay/Exit of the receiving side; every member describes the
// other side of the contact.
struct Collision {
  Collider* collider = nullptr;
  RigidBody* body = nullptr;  // null when the other collider is static
  SceneObject* object = nullptr;
  // The first contact point (zero on exit).
  ContactPoint contact;
  int contactCount = 0;
  // Velocity of the other body minus the receiver's body, both taken before the step that
  // found the contact (so an impact reads the speed of impact, not the resolved one).
  Vec3 relativeVelocity{0};
};

struct RaycastHit {
  Vec3 point{0};
  Vec3 normal{0};  // faces the ray's origin
  float distance = 0;
  Collider* collider = nullptr;
  RigidBody* body = nullptr;  // null for a static collider
  SceneObject* object = nullptr;  // the hit collider's object
};

// Whether a query meets trigger volumes.
enum class TriggerHits { Hit, Ignore };

}  // namespace ql
