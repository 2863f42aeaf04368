// ITarget: everything the hero can stop at or look at (bots, hostages, checkpoints, the
// finish line). Implemented by components beside Component, and held as Ref<ITarget>.
#pragma once

#include "engine/core/math.h"

namespace ql {

class ITarget {
 public:
  virtual ~ITarget() = default;
  virtual bool IsTargetable() const = 0;
  virtual Vec3 Position() const = 0;
  virtual bool IsVisibilityCheckRequired() const = 0;
  virtual Vec3 VisibilityCheckPosition() const = 0;
  virtual float MinDistanceFromTarget() const = 0;
  virtual float StoppingDistanceFromTarget() const = 0;
  virtual bool IsStatic() const = 0;
  virtual void OnTargeted() = 0;
  virtual void WhileMinDistanceReached() = 0;
};

}  // namespace ql
