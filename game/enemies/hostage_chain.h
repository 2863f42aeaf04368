// HostageChain: a chain that ties a hostage. An arrow that passes it breaks it, frees the
// hostage and flies on.
#pragma once

#include <vector>

#include "engine/core/world.h"
#include "engine/physics/hinge_joint.h"
#include "game/enemies/hostage.h"

namespace ql {

class Arrow;

class HostageChain : public Component {
 public:
  // Authored: the hostage this chain ties.
  Ref<Hostage> hostage;

  bool IsChainDestroyed() const { return isChainDestroyed; }

  // Called by an arrow entering a collider tagged "HostageChain"; later calls do nothing.
  void DestroyChain(Arrow& /*arrow*/) {
    if (isChainDestroyed) return;
    isChainDestroyed = true;
    if (Hostage* tied = hostage.Get()) tied->HostageFreed();
    for (HingeJoint* link : Object().GetAllInChildren<HingeJoint>())
      if (&link->Object() != &Object()) GetWorld().Destroy(link->Object());
  }

  static void DeclareFields(FieldList<HostageChain>& f) {
    f.Add("hostage", &HostageChain::hostage);
  }

 private:
  bool isChainDestroyed = false;
};

}  // namespace ql
