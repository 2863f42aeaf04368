/*
 * Converts between Euler degrees and quaternions and builds a rotation from a forward and an up
 * direction.
 */
#include "engine/core/math.h"

#include <cmath>

namespace ql {
namespace {
float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360, which must become 0 to stay in range.
  if (d >= 360.0f) d -= 360.0f;
  return d;
}
}  // namespace

Quat EulerToQuat(const Vec3& degrees) {
  const Vec3 r = glm::radians(degrees);
  const Quat qx = glm::angleAxis(r.x, kRight);
  const Quat qy = glm::angleAxis(r.y, kUp);
  const Quat qz = glm::angleAxis(r.z, kForward);
  return qy * qx * qz;
}

Vec3 QuatToEuler(const Quat& rotation) {
  // For M = Ry * Rx * Rz: m[2][1] (column 2, row 1) = -sin x.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  // Rounding can push the value just past 1, where asin would give NaN.
  const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat LookRotation(const Vec3& direction, const Vec3& up) {
  if (glm::dot(direction, direction) < 1e-12f) return Quat(1, 0, 0, 0);
  const Vec3 f = glm::normalize(direction);
  Vec3 r = glm::cross(up, f);
  // Up is parallel to the direction or zero, so another axis stands in: world up, or world forward
  // when the direction is nearly vertical.
  if (glm::dot(r, r) < 1e-12f) r = glm::cross(std::abs(f.y) < 0.99f ? kUp : kForward, f);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace ql
