/*
 * Turns state changes of the hero and the bow on the same object into animator triggers. Start
 * subscribes to both, their handlers funnel into Enter, which ignores a repeated state and
 * replaces the pending trigger, and OnDestroy removes the same subscriptions.
 */
#include "game/hero/archer.h"

#include "engine/anim/animation_state_machine.h"
#include "game/hero/bow.h"
#include "game/hero/hero.h"

namespace ql {
namespace {
const char* TriggerOf(Archer::State state) {
  switch (state) {
    case Archer::State::ToPause:
      return "ToPause";
    case Archer::State::Pause:
      return "Pause";
    case Archer::State::Run:
      return "Run";
    case Archer::State::ReleaseBow:
      return "Release";
    case Archer::State::LoadBow:
      break;
  }
  return nullptr;
}
}  // namespace

void Archer::DeclareFields(FieldList<Archer>& f) {
  f.Add("animator", &Archer::animator);
}

void Archer::Start() {
  hero = Get<Hero>();
  bow = Get<Bow>();
  if (Hero* h = hero.Get()) h->OnHeroStateChanged.Add(this, &Archer::OnHeroStateChanged);
  if (Bow* b = bow.Get()) b->OnBowStateChanged.Add(this, &Archer::OnBowStateChanged);
  // The state field starts as ToPause, so Enter sees a change here and really sets the Pause
  // trigger.
  Enter(State::Pause);
}

void Archer::OnDestroy() {
  if (Hero* h = hero.Get()) h->OnHeroStateChanged.Remove(this, &Archer::OnHeroStateChanged);
  if (Bow* b = bow.Get()) b->OnBowStateChanged.Remove(this, &Archer::OnBowStateChanged);
}

void Archer::OnHeroStateChanged(HeroState, HeroState current) {
  switch (current) {
    case HeroState::Run:
    case HeroState::ToFinish:  // the run to the finish is a run too, not a glide
      Enter(State::Run);
      break;
    case HeroState::ToPause:
      Enter(State::ToPause);
      break;
    case HeroState::Pause:
      Enter(State::Pause);
      break;
    default:
      break;
  }
}

void Archer::OnBowStateChanged(BowState, BowState next) {
  if (next == BowState::Fired) Enter(State::ReleaseBow);
}

void Archer::Enter(State next) {
  if (next == state) return;
  state = next;
  const char* trigger = TriggerOf(next);
  AnimationStateMachine* body = animator.Get();
  // The new state is already recorded at this point, so GetState keeps following the hero even
  // when there is no animator or the state has no trigger.
  if (!trigger || !body) return;
  if (!lastAimationTrigger.empty()) body->ResetTrigger(lastAimationTrigger);
  body->SetTrigger(trigger);
  lastAimationTrigger = trigger;
}

}  // namespace ql
