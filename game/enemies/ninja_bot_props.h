// NinjaBotProps: the shield a ninja bot carries. Arrows strike it before they reach the bot;
// the first one sticks, an explosive one bursts it, later ones glance off and fly on.
#pragma once

#include <vector>

#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "game/enemies/bot.h"
#include "game/hero/arrow.h"

namespace ql {

class NinjaBotProps : public Component {
 public:
  // Authored
  Ref<Bot> bot;
  int MAX_ARROWS_TO_BREAK_SHIELD = 3;

  bool IsShieldDetached() const { return isShieldDetached; }
  int ArrowInShield() const { return arrowInShield; }

  // Called by an arrow entering a collider tagged "Shield" with the arrow's position. True:
  // the shield holds the arrow; false: the arrow flies on.
  bool HandleSwordHit(const Vec3& /*impactPosition*/, Arrow& arrow) {
    if (isShieldDetached) return false;
    ++arrowInShield;
    if (arrow.ArrowType() == Arrow::Type::Explosive) return false;
    if (arrowInShield != 1) return false;
    if (RigidBody* body = arrow.Body()) body->SetKinematic(true);
    arrow.GetTransform().SetParent(&GetTransform());
    return true;
  }

  static void DeclareFields(FieldList<NinjaBotProps>& f) {
    f.Add("bot", &NinjaBotProps::bot)
        .Add("MAX_ARROWS_TO_BREAK_SHIELD", &NinjaBotProps::MAX_ARROWS_TO_BREAK_SHIELD)
        .Range(1, 1000);
  }

 private:
  bool isShieldDetached = false;
  int arrowInShield = 0;
};

}  // namespace ql
