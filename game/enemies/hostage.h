// Hostage: a captive on the path, held by a bot or tied with a chain. It is released when its
// holder dies or its chain is shot, and freed completely once every bot registered as its
// attacker is dead too. A living bot that touches it, or any arrow that hits it, kills it and
// loses the level. To the game controller and the hero it is a target.
//
// Resting: while the hero waits for the first tap, nothing but the hero can come near a
// hostage, and no arrow flies. One far from him and out of the camera's sight (OutOfSight),
// waiting (Tied or Held) and alive, whose holder (if any) stands culled too, lets her ragdoll
// sleep where it stands (Puppet::SetCulled): her animation's clocks go on, her bodies stay
// the same bodies in the same places. She wakes the moment she is seen or the hero comes
// near, the game starts, her state changes, or anything touches or hits her.
//
// Costs: per frame, before the first tap, one sight test (a few dozen flops); one callback
// per attacker state change and one per contact with its trigger volume.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/enemies/bot.h"
#include "game/flow/i_target.h"
#include "game/hero/arrow.h"

namespace ql {

class AnimationStateMachine;
class Puppet;

class Hostage : public Component, public ITarget {
 public:
  enum class Type : std::int32_t { HeldByBot = 0, TiedWithChain = 1 };
  enum class State : std::int32_t {
    Tied = 0,
    Held = 1,
    FreedWithAttackingBots = 2,
    FreedCompletely = 3,
    Killed = 4,
  };
  // Seconds between the release and OnHostageFreed, and between a deadly touch and the
  // collapse.
  static constexpr float kFreedEventDelay = 1.5f;
  static constexpr float kMarkDeadDelay = 0.25f;
  static constexpr float kClearTargetableDelay = 2.0f;
  // The middle of her body above her feet (she stands 17 tall).
  static constexpr float kBodyCentreHeight = 8.5f;

  // ---- authored ----
  Ref<AnimationStateMachine> animator;
  Ref<Puppet> puppet;
  Type hostageType = Type::TiedWithChain;
  // The help sign shown while the hostage waits (may bob along a MoveOnPath).
  Ref<SceneObject> helpObject;
  // Chained hostages: the tutorial hand pointing at the chain, shown once no attacker lives.
  Ref<SceneObject> onBoardingHand;

  // ---- run time ----
  std::vector<Ref<Bot>> attackingBots;
  State state = State::Tied;
  std::string lastAimationTrigger;
  int numAttackingBotsKilled = 0;
  bool isTargetable = true;
  bool hasHandledOnTarget = false;
  bool IsHostageDead = false;

  // Level assembly: the bot holds or attacks this hostage; its death counts toward freeing.
  void RegisterAttackingBot(Bot* bot);
  // Released (chain shot, holder dead or broken).
  void HostageFreed();
  // An arrow entered one of its "HostagePuppet" colliders: it takes the arrow and the level
  // is lost, whatever its state.
  void HostageHitWithArrow(Arrow& arrow, Collider& hitPart);
  void UpdateAnimationTrigger(const std::string& trigger);
  void ChangeState(State targetState);
  State GetState() const { return state; }
  Type GetHostageType() const { return hostageType; }
  // The bot that spawned and holds this hostage (HostageSpawner); its grip never kills.
  void SetHolder(Bot* bot);
  Bot* Holder() const { return holder.Get(); }
  // Released by its chain or holder, whether or not attackers still live.
  bool IsFreed() const {
    return state == State::FreedWithAttackingBots || state == State::FreedCompletely;
  }

  // ---- ITarget ----
  bool IsTargetable() const override { return isTargetable; }
  Vec3 Position() const override { return Object().GetTransform().Position(); }
  bool IsVisibilityCheckRequired() const override { return true; }
  Vec3 VisibilityCheckPosition() const override { return Position(); }
  float MinDistanceFromTarget() const override { return 85; }
  float StoppingDistanceFromTarget() const override { return 130; }
  bool IsStatic() const override { return false; }
  void OnTargeted() override;
  void WhileMinDistanceReached() override {}
  void ClearIsTargetable() { isTargetable = false; }

  // Whether her ragdoll rests now (see the top).
  bool IsResting() const;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;
  void OnTriggerEnter(Collider& other) override;

  static void DeclareFields(FieldList<Hostage>& f);

 private:
  void OnBotStateChange(BotState from, BotState to);
  void SendHostageFreedEvent();
  void MarkHostageDead();
  // Ragdoll active and dead: the hostage collapses.
  void Collapse();
  void RaiseKilled();
  void OnGameStarted(const EventPayload&);
  bool MayRest(const Puppet& p) const;

  Ref<Bot> holder;
  Ref<SceneObject> hero;
  bool isGameStarted = false;
};

template <>
struct EnumNames<Hostage::Type> {
  static constexpr std::pair<Hostage::Type, const char*> kEntries[] = {
      {Hostage::Type::HeldByBot, "HeldByBot"}, {Hostage::Type::TiedWithChain, "TiedWithChain"}};
};

template <>
struct EnumNames<Hostage::State> {
  static constexpr std::pair<Hostage::State, const char*> kEntries[] = {
      {Hostage::State::Tied, "Tied"},
      {Hostage::State::Held, "Held"},
      {Hostage::State::FreedWithAttackingBots, "FreedWithAttackingBots"},
      {Hostage::State::FreedCompletely, "FreedCompletely"},
      {Hostage::State::Killed, "Killed"}};
};

}  // namespace ql
