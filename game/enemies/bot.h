// Bot: an enemy on the path. This holds what the game controller and the hero read of a bot
// as a target (its recorded state, hip and head); its behaviour builds on it.
#pragma once

#include <string_view>

#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "game/enemies/bot_types.h"
#include "game/flow/i_target.h"
#include "game/hero/arrow.h"

namespace ql {

class Bot : public Component, public ITarget {
 public:
  BotType botType = BotType::Default;
  Ref<SceneObject> hip;
  Ref<SceneObject> head;
  // Where it walks to (set by the level assembly when the section gives a move-to point).
  Vec3 moveToPosition{0};
  bool hasMoveToPosition = false;
  // Hero distance at which it starts walking.
  float startWalkingDistance = 120;

  // Ragdoll body parts are named after the rig's bones with this prefix.
  static constexpr std::string_view BODY_PART_PREFIX = "mixamorig:";
  // The maxHitCount-th body hit kills; the maxHitInHeadCount-th head hit kills.
  int maxHitCount = 3;
  int maxHitInHeadCount = 1;

  BotState GetBotState() const { return botState; }
  void SetBotState(BotState state) { botState = state; }

  // Arrow-facing operations.
  static bool IsHeadPart(const RigidBody* part) {
    if (!part) return false;
    const std::string& name = part->Object().Name();
    return name.size() == BODY_PART_PREFIX.size() + 4 && name.starts_with(BODY_PART_PREFIX) &&
           std::string_view(name).substr(BODY_PART_PREFIX.size()) == "Head";
  }
  // Whether this body hit, not yet counted, will be the lethal one; a head hit never is.
  bool IsHitAtPartTerminal(const RigidBody* part) const {
    return !IsHeadPart(part) && maxHitCount == arrowHitCount + 1;
  }
  DeathType GetDeathType() const { return m_DeathType; }
  // The first recorded cause wins; later writes are ignored.
  void SetDeathType(DeathType type) {
    if (m_DeathType == DeathType::NONE) m_DeathType = type;
  }
  int ArrowHitCount() const { return arrowHitCount; }
  int ArrowHitInHeadCount() const { return arrowHitInHeadCount; }
  RigidBody* LastHitPartRB() const { return lastHitPartRB.Get(); }
  Arrow::Type LastHitArrowType() const { return lastHitArrowType; }
  // Counts the hit; the arrow stays stuck in the part, a frost arrow goes back to its pool,
  // an explosive one is left free (it blasts in the same contact).
  void HandleArrowHit(Arrow& arrow, RigidBody* part) {
    lastHitPartRB = part;
    lastHitArrowType = arrow.ArrowType();
    ++arrowHitCount;
    if (IsHeadPart(part)) ++arrowHitInHeadCount;
    switch (arrow.ArrowType()) {
      case Arrow::Type::Default:
      case Arrow::Type::Combo1:
        if (RigidBody* body = arrow.Body()) body->SetKinematic(true);
        if (part) arrow.GetTransform().SetParent(&part->GetTransform());
        break;
      case Arrow::Type::Frost:
        arrow.HandleDestroy();
        break;
      case Arrow::Type::Explosive:
        break;
    }
  }
  // An arrow stuck in the bot reached a wall: the bot is pinned there.
  void HandleArrowWallHit() { botState = BotState::Dead; }

  bool IsTargetable() const override { return IsTargetableBotState(botState); }
  Vec3 Position() const override { return PointOf(hip); }
  bool IsVisibilityCheckRequired() const override {
    return botState == BotState::Idle || botState == BotState::Walking;
  }
  Vec3 VisibilityCheckPosition() const override { return PointOf(head); }
  float MinDistanceFromTarget() const override { return 75; }
  float StoppingDistanceFromTarget() const override { return 130; }
  bool IsStatic() const override { return botState == BotState::Idle; }
  void OnTargeted() override {}
  void WhileMinDistanceReached() override {}

  static void DeclareFields(FieldList<Bot>& f) {
    f.Add("botType", &Bot::botType)
        .Add("hip", &Bot::hip)
        .Add("head", &Bot::head)
        .Add("maxHitCount", &Bot::maxHitCount)
        .Add("maxHitInHeadCount", &Bot::maxHitInHeadCount);
  }

 protected:
  Vec3 PointOf(const Ref<SceneObject>& part) const {
    const SceneObject* o = part.Get();
    return o ? o->GetTransform().Position() : Object().GetTransform().Position();
  }
  BotState botState = BotState::Idle;
  DeathType m_DeathType = DeathType::NONE;
  int arrowHitCount = 0;
  int arrowHitInHeadCount = 0;
  Ref<RigidBody> lastHitPartRB;
  Arrow::Type lastHitArrowType = Arrow::Type::Default;
};

}  // namespace ql
