// Hostage: a captive on the path, held by a bot or tied with chains. This holds what the game
// controller and the hero read of a hostage as a target; its behaviour builds on it.
#pragma once

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/enemies/bot.h"
#include "game/flow/i_target.h"
#include "game/hero/arrow.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"

namespace ql {

class Hostage : public Component, public ITarget {
 public:
  enum class Type : std::int32_t { HeldByBot = 0, TiedWithChain = 1 };

  bool isTargetable = true;
  std::vector<Ref<Bot>> attackingBots;

  void RegisterAttackingBot(Bot* bot) { attackingBots.emplace_back(bot); }

  bool IsFreed() const { return isFreed; }
  // Released by its chain or by its holder's death.
  void HostageFreed() { isFreed = true; }
  // An arrow entered one of its "HostagePuppet" colliders: it takes the arrow and the level
  // is lost.
  void HostageHitWithArrow(Arrow& arrow, Collider& hitPart) {
    if (RigidBody* body = arrow.Body()) body->SetKinematic(true);
    arrow.GetTransform().SetParent(&hitPart.GetTransform());
    EventManager::TriggerEvent(Events::OnHostageKilled);
    EventManager::TriggerEvent(Events::OnGameOver, false);
  }

  bool IsTargetable() const override { return isTargetable; }
  Vec3 Position() const override { return Object().GetTransform().Position(); }
  bool IsVisibilityCheckRequired() const override { return true; }
  Vec3 VisibilityCheckPosition() const override { return Position(); }
  float MinDistanceFromTarget() const override { return 85; }
  float StoppingDistanceFromTarget() const override { return 130; }
  bool IsStatic() const override { return false; }
  void OnTargeted() override {
    if (targetedOnce_) return;
    targetedOnce_ = true;
    CallAfter(2.0f, [this] { ClearIsTargetable(); });
  }
  void WhileMinDistanceReached() override {}
  void ClearIsTargetable() { isTargetable = false; }

 private:
  bool targetedOnce_ = false;
  bool isFreed = false;
};

}  // namespace ql
