// Ray: a half-line from an origin along a unit direction, shared by the camera (screen point
// to ray) and ray casts.
#pragma once

#include "engine/core/math.h"

namespace ql {

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};  // unit length

  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace ql
