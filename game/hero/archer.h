// Archer: plays the body animation that matches the hero's state (run, brake, stand) and the
// bow's release. It keeps at most one trigger pending on its animator: the previous one is
// reset before the next is set. The release is only left on a hero state change, so a
// second shot during the same stop sets no new trigger here (the bow sets its own).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/world.h"
#include "game/hero/bow_state.h"
#include "game/hero/hero_state.h"

namespace ql {

class AnimationStateMachine;
class Bow;
class Hero;

class Archer : public Component {
 public:
  // LoadBow is never entered.
  enum class State : std::int32_t { ToPause = 0, Pause = 1, Run = 2, ReleaseBow = 3, LoadBow = 4 };

  // Authored
  Ref<AnimationStateMachine> animator;

  State GetState() const { return state; }
  const std::string& LastAnimationTrigger() const { return lastAimationTrigger; }

  void Start() override;
  void OnDestroy() override;

  static void DeclareFields(FieldList<Archer>& f);

 private:
  void OnHeroStateChanged(HeroState previous, HeroState current);
  void OnBowStateChanged(BowState previous, BowState next);
  void Enter(State next);

  State state = State::ToPause;
  Ref<Hero> hero;
  Ref<Bow> bow;
  std::string lastAimationTrigger;
};

template <>
struct EnumNames<Archer::State> {
  static constexpr std::pair<Archer::State, const char*> kEntries[] = {
      {Archer::State::ToPause, "ToPause"},
      {Archer::State::Pause, "Pause"},
      {Archer::State::Run, "Run"},
      {Archer::State::ReleaseBow, "ReleaseBow"},
      {Archer::State::LoadBow, "LoadBow"}};
};

}  // namespace ql
