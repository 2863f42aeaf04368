/*
 * Carries a hostage from waiting to freed or killed, with ChangeState as the gate for each change.
 * Complete freedom needs two things, in either order: a call to HostageFreed and the death of the
 * registered attackers, counted in OnBotStateChange. A bot's touch or an arrow kills her instead,
 * and both paths end in Collapse and RaiseKilled. Before play begins, Update also decides whether
 * her ragdoll may rest.
 */
#include "game/enemies/hostage.h"

#include "engine/anim/animation_state_machine.h"
#include "engine/physics/rigid_body.h"
#include "engine/puppet/puppet.h"
#include "game/enemies/out_of_sight.h"
#include "game/flow/move_on_path.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"

namespace ql {

void Hostage::DeclareFields(FieldList<Hostage>& f) {
  f.Add("animator", &Hostage::animator)
      .Add("puppet", &Hostage::puppet)
      .Add("hostageType", &Hostage::hostageType)
      .Add("helpObject", &Hostage::helpObject)
      .Add("onBoardingHand", &Hostage::onBoardingHand);
}

void Hostage::Awake() {
  if (!puppet) puppet = Object().GetInChildren<Puppet>(true);
  // Empties the list, so attackers must be registered after Awake.
  attackingBots.clear();
  // The state starts as Tied, so only a hostage held by a bot needs a change here.
  if (hostageType == Type::HeldByBot) ChangeState(State::Held);
}

void Hostage::Start() {
  hero = GetWorld().FindWithTag("Player");
  EventManager::TriggerEvent(Events::OnHostageInstantiated, static_cast<Component*>(this));
}

void Hostage::OnEnable() {
  EventManager::StartListening(Events::OnGameStarted, this, &Hostage::OnGameStarted);
}

void Hostage::OnDisable() {
  EventManager::StopListening(Events::OnGameStarted, this, &Hostage::OnGameStarted);
}

void Hostage::OnGameStarted(const EventPayload&) {
  isGameStarted = true;
  if (Puppet* p = puppet.Get()) p->SetCulled(false);
}

void Hostage::Update() {
  Puppet* p = puppet.Get();
  if (!p || (!p->IsCulled() && isGameStarted)) return;  // awake for good once play begins
  // Before the start this can both rest and wake her. Afterwards MayRest returns false, so a
  // puppet still culled is woken here.
  p->SetCulled(MayRest(*p));
}

bool Hostage::IsResting() const {
  const Puppet* p = puppet.Get();
  return p && p->IsCulled();
}

bool Hostage::MayRest(const Puppet& p) const {
  if (isGameStarted || IsHostageDead || (state != State::Tied && state != State::Held))
    return false;
  if (p.Mode() != PuppetMode::Active || p.Life() != PuppetLife::Alive) return false;
  // Her holder's grip must hold still too: its moving bones would keep waking her.
  if (const Bot* h = holder.Get()) {
    const Puppet* grip = h->GetPuppet();
    // A dead holder, or one without a puppet, does not keep her awake.
    if (h->GetBotState() != BotState::Dead && grip && !grip->IsCulled()) return false;
  }
  const Transform& t = GetTransform();
  return OutOfSight(GetWorld(), hero.Get(), t.Position(),
                    t.TransformPoint(Vec3(0, kBodyCentreHeight, 0)));
}

void Hostage::OnDestroy() {
  // Attackers may outlive the hostage (a scene being torn down): they must not call back.
  for (Ref<Bot>& attacker : attackingBots) {
    if (Bot* bot = attacker.Get()) bot->onBotStateChange.Remove(this, &Hostage::OnBotStateChange);
  }
  attackingBots.clear();
}

void Hostage::RegisterAttackingBot(Bot* bot) {
  if (!bot) return;
  attackingBots.emplace_back(bot);
  bot->onBotStateChange.Add(this, &Hostage::OnBotStateChange);
}

void Hostage::SetHolder(Bot* bot) {
  holder = bot;
}

void Hostage::OnTargeted() {
  if (hasHandledOnTarget) return;
  // Set on the first call, so repeated targeting neither restarts nor duplicates the two-second
  // timer.
  hasHandledOnTarget = true;
  CallAfter(kClearTargetableDelay, [this] { ClearIsTargetable(); });
}

void Hostage::UpdateAnimationTrigger(const std::string& trigger) {
  AnimationStateMachine* a = animator.Get();
  if (!a) return;
  // Clears the previous trigger so that one not yet consumed cannot start an outdated transition
  // after the new one.
  if (!lastAimationTrigger.empty()) a->ResetTrigger(lastAimationTrigger);
  a->SetTrigger(trigger);
  lastAimationTrigger = trigger;
}

void Hostage::ChangeState(State targetState) {
  // Killed is final. Ignoring a repeat of the current state also keeps a second release from
  // scheduling OnHostageFreed twice.
  if (state == State::Killed || targetState == state) return;
  // Every state starts from the pose she shows, with her muscles holding her.
  if (Puppet* p = puppet.Get()) p->SetCulled(false);
  switch (targetState) {
    case State::FreedCompletely:
      UpdateAnimationTrigger("Free");
      if (SceneObject* help = helpObject.Get()) help->SetActive(false);
      if (hostageType == Type::TiedWithChain) {
        if (SceneObject* hand = onBoardingHand.Get()) hand->SetActive(false);
      }
      EventManager::TriggerEvent(Events::OnHostageAboutToBeFreed, static_cast<Component*>(this));
      CallAfter(kFreedEventDelay, [this] { SendHostageFreedEvent(); });
      break;
    case State::FreedWithAttackingBots:
      UpdateAnimationTrigger("Scared");
      break;
    case State::Held:
      UpdateAnimationTrigger("Tied");
      break;
    case State::Tied:
    case State::Killed:
      break;
  }
  // Assigned last: code that reads GetState while OnHostageAboutToBeFreed is being raised still
  // sees the previous state.
  state = targetState;
}

void Hostage::HostageFreed() {
  // With no attackers registered this compares 0 with 0, so the release frees her completely at
  // once.
  if (numAttackingBotsKilled == static_cast<int>(attackingBots.size()))
    ChangeState(State::FreedCompletely);
  else
    ChangeState(State::FreedWithAttackingBots);
}

void Hostage::OnBotStateChange(BotState /*from*/, BotState to) {
  if (to != BotState::Dead) return;
  ++numAttackingBotsKilled;
  // With three attackers, the first two deaths stop here and the third goes on.
  if (numAttackingBotsKilled != static_cast<int>(attackingBots.size())) return;
  isTargetable = true;
  // A tied hostage still needs her chain shot, so the hand appears. A Held one matches neither
  // branch and waits for HostageFreed, which then finds the counts equal.
  if (state == State::Tied) {
    if (SceneObject* hand = onBoardingHand.Get()) hand->SetActive(true);
    if (SceneObject* help = helpObject.Get()) {
      if (MoveOnPath* path = help->Get<MoveOnPath>()) path->Pause();
    }
  } else if (state == State::FreedWithAttackingBots) {
    ChangeState(State::FreedCompletely);
  }
}

void Hostage::SendHostageFreedEvent() {
  EventManager::TriggerEvent(Events::OnHostageFreed, static_cast<Component*>(this));
}

void Hostage::OnTriggerEnter(Collider& other) {
  SceneObject& touching = other.Object();
  if (!touching.HasTag("Puppet") || IsHostageDead) return;
  Bot* bot = touching.GetInParents<Bot>();
  // The bot holding the hostage grips it; only the others' touch kills.
  if (!bot || bot == holder.Get() || bot->GetBotState() == BotState::Dead) return;
  // Set at once, although the collapse comes 0.25 seconds later, so another bot's touch in between
  // cannot schedule a second death.
  IsHostageDead = true;
  ChangeState(State::Killed);
  bot->UpdateAnimationTrigger("Attack");
  CallAfter(kMarkDeadDelay, [this] { MarkHostageDead(); });
}

void Hostage::MarkHostageDead() {
  Collapse();
  RaiseKilled();
}

void Hostage::HostageHitWithArrow(Arrow& arrow, Collider& hitPart) {
  // Made kinematic before it is parented, so that physics stops driving the arrow and it follows
  // the part it hit. Unlike a bot's touch, an arrow makes her collapse without delay.
  if (RigidBody* body = arrow.Body()) body->SetKinematic(true);
  arrow.GetTransform().SetParent(&hitPart.GetTransform());
  Collapse();
  RaiseKilled();
}

void Hostage::Collapse() {
  if (Puppet* p = puppet.Get()) {
    p->SetMode(PuppetMode::Active);
    p->SetLife(PuppetLife::Dead);
  }
}

void Hostage::RaiseKilled() {
  EventManager::TriggerEvent(Events::OnHostageKilled);
  EventManager::TriggerEvent(Events::OnGameOver, false);
}

}  // namespace ql
