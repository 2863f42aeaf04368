/*
 * Breaks a balanced prop when an arrow or a surface hits it, and drops it as a loose body when the
 * bot carrying it dies. The arrow and surface paths both go through DestroyThisProp, whose broken_
 * flag keeps a prop from breaking twice. In a stack, the pile then closes the gap by moving the
 * props above down one place. Only an arrow hit reports back to the bot, once the last prop is
 * gone.
 */
#include "game/hero/balancing_prop.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "engine/tween/tween_system.h"
#include "game/enemies/bot.h"
#include "game/hero/prop_effects.h"

namespace ql {

void BalancingProp::DeclareFields(FieldList<BalancingProp>& f) {
  f.Add("brokenProp", &BalancingProp::brokenProp).Add("propType", &BalancingProp::propType);
}

Bot* BalancingProp::CarryingBot() const {
  return bot.Get();
}

void BalancingProp::Start() {
  bot = Object().GetInParents<Bot>();
  if (Bot* carrier = bot.Get()) {
    carrier->onBotStateChange.Add(this, &BalancingProp::OnBotStateChange);
    subscribed_ = true;
  }
  if (propType == Type::Stack) stack = Object().GetInParents<BalancingPropStack>();
}

// The flag makes a repeated disable harmless, and the bot is looked up again because it may be
// gone before its prop.
void BalancingProp::OnDisable() {
  if (!subscribed_) return;
  subscribed_ = false;
  if (Bot* carrier = bot.Get()) carrier->onBotStateChange.Remove(this, &BalancingProp::OnBotStateChange);
}

// Returns true when this hit broke the prop, false when it was already broken.
bool BalancingProp::HandleHitByArrow(Arrow& /*arrow*/) {
  if (broken_) return false;
  PlayPropEffect(Particles::AngryBotParticle, GetTransform().Position() + kAngryOffset);
  DestroyThisProp();
  const BalancingPropStack* pile = stack.Get();
  // Asked after DestroyThisProp, which has already had the pile drop this prop from its list, so
  // the prop just hit doesn't count as remaining. A Single prop, or one without a pile, is its own
  // last.
  const bool last = propType == Type::Single || !pile || pile->CurrentStackSize() == 0;
  if (Bot* carrier = bot.Get(); carrier && last) {
    carrier->ChangeState(BotState::ForcedIdle);
    carrier->SendDeadEventAfter(kDeathReportSeconds);
  }
  GetWorld().Destroy(Object());
  return true;
}

// Plays the break and updates the pile but leaves the object itself in the world; both callers
// destroy it afterwards.
void BalancingProp::DestroyThisProp() {
  broken_ = true;
  Transform& t = GetTransform();
  const Vec3 position = t.Position();
  PlayPropEffect(Particles::ArrowHitBalancingProp, position);
  PlayPropSound(Audios::ChainBreak);
  if (const SceneObject* broken = brokenProp.Get()) {
    SceneObject& copy = PlaceBrokenCopy(GetWorld(), *broken, position, t.Rotation(), t.LossyScale());
    ThrowPieces(copy, kPieceForce, 1, kPieceSeconds);
    GetWorld().Destroy(copy, kPieceSeconds);
  }
  // A prop that fell loose has no parent, so its local position is no longer a place in the pile
  // and must not be handed on as one.
  if (propType == Type::Stack && t.Parent()) {
    if (BalancingPropStack* pile = stack.Get()) pile->HandleStackObjectDestroyed(t);
  }
}

void BalancingProp::OnCollisionEnter(const Collision& collision) {
  if (collision.object) TouchedSurface(*collision.object);
}

void BalancingProp::OnTriggerEnter(Collider& other) {
  TouchedSurface(other.Object());
}

// Shared by collisions and triggers; if both report the same contact, the second finds broken_ set
// and stops.
void BalancingProp::TouchedSurface(const SceneObject& other) {
  if (broken_ || !other.HasTag("Surface")) return;
  DestroyThisProp();
  GetWorld().Destroy(Object());
}

void BalancingProp::OnBotStateChange(BotState /*from*/, BotState to) {
  if (to != BotState::Dead || broken_) return;
  Transform& t = GetTransform();
  if (!t.Parent()) return;  // already loose
  t.SetParent(nullptr);
  RigidBody* body = Get<RigidBody>();
  // A prop may be authored without a body while it is balanced; it needs one to fall.
  if (!body) body = &Object().AddComponent<RigidBody>();
  body->SetKinematic(false);
  body->SetUseGravity(true);
  body->SetMass(kLooseMass);
}

// The slide below treats later entries as higher, so the children must be ordered from bottom to
// top.
void BalancingPropStack::Start() {
  stackObjects.clear();
  stackObjectPositions.clear();
  for (Transform* child : GetTransform().Children()) {
    stackObjects.emplace_back(&child->Object());
    stackObjectPositions.push_back(child->Position());
  }
}

void BalancingPropStack::HandleStackObjectDestroyed(Transform& destroyed) {
  // By identity rather than sibling index: two props may break in one frame, before the
  // first has left the child list.
  const auto it = std::find(stackObjects.begin(), stackObjects.end(), &destroyed.Object());
  if (it == stackObjects.end()) return;
  const auto i = static_cast<std::size_t>(it - stackObjects.begin());
  Vec3 slot = destroyed.LocalPosition();
  stackObjects.erase(stackObjects.begin() + static_cast<std::ptrdiff_t>(i));
  stackObjectPositions.erase(stackObjectPositions.begin() + static_cast<std::ptrdiff_t>(i));
  TweenSystem* tweens = GetWorld().Service<TweenSystem>();
  // Each prop takes the place its lower neighbour had. With props at heights 0, 1 and 2, breaking
  // the lowest sends the second to 0 and the third to 1. The old position is read before the move,
  // or the next prop would lose its target.
  for (std::size_t k = i; k < stackObjects.size(); ++k) {
    SceneObject* above = stackObjects[k].Get();
    if (!above) continue;
    Transform& at = above->GetTransform();
    const Vec3 previous = at.LocalPosition();
    if (tweens) {
      tweens->MoveLocal(at, slot, kSlideSeconds);
    } else {
      at.SetLocalPosition(slot);
    }
    slot = previous;
  }
}

}  // namespace ql
