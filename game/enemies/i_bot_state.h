// IBotState: the base of every bot state object. A bot makes one object per state on its
// first frame and keeps it for its life, so what a state remembers survives re-entries.
// The bot (the state host) calls enter, re-enter and exit on changes and forwards its frame
// and physics-step calls to the current object.
#pragma once

#include "engine/core/world.h"

namespace ql {

class AnimationStateMachine;
class Bot;
class Puppet;

class IBotState {
 public:
  // Takes the bot's hero, animation controller and ragdoll, so the bot makes its states only
  // once it has found them.
  explicit IBotState(Bot& owner);
  virtual ~IBotState() = default;
  IBotState(const IBotState&) = delete;
  IBotState& operator=(const IBotState&) = delete;

  virtual void OnStateEnter();
  // The state was requested while it is already the recorded one and this object is current.
  virtual void OnStateReEnter();
  virtual void OnStateExit() {}
  virtual void OnUpdate(float /*deltaTime*/) {}
  virtual void OnFixedUpdate() {}
  virtual void OnCleanup() {}

  float StateEnterTime() const { return stateEnterTime; }

 protected:
  float Now() const;
  float TimeInState() const { return Now() - stateEnterTime; }
  // Normalised vector from the hero to the bot (zero when either is missing).
  Vec3 HeroDirection() const;
  // Turns the bot at once toward the hero's position taken at the bot's own height.
  void FaceHero();
  // The shared back-off of the knock-back states: faces the hero and, unless the bot is
  // down, moves it along its forward axis by speed (negative: backwards). True once the
  // state has lasted timeToMoveToNextState while the bot is up.
  bool KnockBackMotion(float deltaTime, float speed, float timeToMoveToNextState);

  Bot& bot;
  Ref<SceneObject> player;
  Ref<AnimationStateMachine> animator;
  Ref<Puppet> puppet;
  float stateEnterTime = 0;
};

// Moves current toward target by at most maxStep.
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxStep);
// Turns current toward target by at most maxDegrees.
Quat RotateTowards(const Quat& current, const Quat& target, float maxDegrees);

}  // namespace ql
