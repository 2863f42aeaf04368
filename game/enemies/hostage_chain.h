// HostageChain: the chain that ties a hostage. An arrow passing its collider breaks it: the
// hostage is released, the shackles (the chain's children that carry hinge joints) go, and
// every link left under the chain is set loose with a kick away from the hostage; links
// hinged to each other and to their post swing there.
#pragma once

#include "engine/core/world.h"
#include "game/enemies/hostage.h"

namespace ql {

class Arrow;

class HostageChain : public Component {
 public:
  // Force on every loose link: 10000 times (-1 or 0, 0, U(0.5, 1.5)).
  static constexpr float kLinkKick = 10000;

  // Authored: the hostage this chain ties.
  Ref<Hostage> hostage;

  bool IsChainDestroyed() const { return isChainDestroyed; }

  // Called by an arrow passing a collider tagged "HostageChain"; the arrow flies on. A chain
  // breaks once: its own collider goes off, so later taps and arrows pass what is left.
  void DestroyChain(Arrow& arrow);

  static void DeclareFields(FieldList<HostageChain>& f);

 private:
  bool isChainDestroyed = false;
};

}  // namespace ql
