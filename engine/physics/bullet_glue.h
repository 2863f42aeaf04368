// Inside the physics module only: conversions between our math types and Bullet's, and the
// tags our collision objects carry (user index = kind, user pointer = owning component).
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/math.h"

namespace ql::bullet {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform Pose(const Vec3& position, const Quat& rotation) {
  return btTransform(ToBt(rotation), ToBt(position));
}

// A rigid body (user pointer: RigidBody), a trigger riding on a body or a static collider
// (user pointer: Collider).
enum ObjectKind : int { kBodyObject = 1, kTriggerObject = 2, kStaticObject = 3 };

}  // namespace ql::bullet
