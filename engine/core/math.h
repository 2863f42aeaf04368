// Math types and the engine's Euler convention. Y is up, Z is forward (the path's depth
// axis), X is right as seen from behind. Euler angles are degrees applied about Z, then X,
// then Y; a positive X angle pitches the forward axis down.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ql {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Linear RGBA, 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};

// Rotation from Euler degrees: about Z first, then X, then Y.
Quat EulerToQuat(const Vec3& degrees);
// Euler degrees of a rotation, each in [0, 360).
Vec3 QuatToEuler(const Quat& rotation);
// Rotation whose forward axis points along direction with the given up (identity if zero).
Quat LookRotation(const Vec3& direction, const Vec3& up = kUp);

}  // namespace ql
