// BalancingProp: a prop balanced on a bot's head, alone (Single) or as one of a stack. An
// arrow that hits it breaks it and flies on: the bot looks angry, and once its last prop is
// gone it stands still (ForcedIdle) and reports its death 2 s later. When the bot dies the
// prop comes loose and falls; touching a "Surface" breaks it. Broken pieces are thrown and
// go after kPieceSeconds.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/world.h"
#include "game/enemies/bot_types.h"

namespace ql {

class Arrow;
class Bot;
class BalancingPropStack;

class BalancingProp : public Component {
 public:
  enum class Type : std::int32_t { Single = 0, Stack = 1 };

  static constexpr float kPieceSeconds = 10;
  static constexpr float kPieceForce = 10000;
  static constexpr float kDeathReportSeconds = 2;
  static constexpr float kLooseMass = 10;
  static constexpr Vec3 kAngryOffset{4, 2, -3};

  // Authored
  Ref<SceneObject> brokenProp;
  Type propType = Type::Single;

  Bot* CarryingBot() const;
  bool IsBroken() const { return broken_; }

  void Start() override;
  void OnDisable() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnTriggerEnter(Collider& other) override;

  // Called by an arrow entering a collider tagged "BalancingProp"; true when this call broke
  // it (a prop breaks once).
  bool HandleHitByArrow(Arrow& arrow);

  static void DeclareFields(FieldList<BalancingProp>& f);

 private:
  void DestroyThisProp();
  void TouchedSurface(const SceneObject& other);
  void OnBotStateChange(BotState from, BotState to);

  Ref<Bot> bot;
  Ref<BalancingPropStack> stack;
  bool broken_ = false;
  bool subscribed_ = false;
};

template <>
struct EnumNames<BalancingProp::Type> {
  static constexpr std::pair<BalancingProp::Type, const char*> kEntries[] = {
      {BalancingProp::Type::Single, "Single"}, {BalancingProp::Type::Stack, "Stack"}};
};

// BalancingPropStack: the props of one stack, its direct children from the bottom up. When
// one breaks, every prop above it slides down one slot in kSlideSeconds.
class BalancingPropStack : public Component {
 public:
  static constexpr float kSlideSeconds = 0.3f;

  void Start() override;
  void HandleStackObjectDestroyed(Transform& destroyed);
  int CurrentStackSize() const { return static_cast<int>(stackObjects.size()); }

  static void DeclareFields(FieldList<BalancingPropStack>&) {}

 private:
  std::vector<Ref<SceneObject>> stackObjects;
  std::vector<Vec3> stackObjectPositions;
};

}  // namespace ql
