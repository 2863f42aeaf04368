// Bot: an enemy on the path. This holds what the game controller and the hero read of a bot
// as a target (its recorded state, hip and head); its behaviour builds on it.
#pragma once

#include "engine/core/world.h"
#include "game/enemies/bot_types.h"
#include "game/flow/i_target.h"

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

  BotState GetBotState() const { return botState; }
  void SetBotState(BotState state) { botState = state; }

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
    f.Add("botType", &Bot::botType).Add("hip", &Bot::hip).Add("head", &Bot::head);
  }

 protected:
  Vec3 PointOf(const Ref<SceneObject>& part) const {
    const SceneObject* o = part.Get();
    return o ? o->GetTransform().Position() : Object().GetTransform().Position();
  }
  BotState botState = BotState::Idle;
};

}  // namespace ql
