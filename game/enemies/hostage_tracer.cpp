/*
 * Runs a repeating check that compares the distance of the hostage nearest to the hero with that
 * of the hero's nearest bot. Two events maintain the list of hostages the check walks. A match
 * moves the state from TracingHostage to PeepAtHostage, the next check raises the look flag, and a
 * routine ends the look by moving to LookAtAttackingBot. Only StartTracing sets TracingHostage, so
 * each start gives at most one look.
 */
#include "game/enemies/hostage_tracer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/trace.h"
#include "game/enemies/bot.h"
#include "game/enemies/hostage.h"
#include "game/hero/hero.h"
#include "game/runtime/events.h"

namespace ql {
namespace {
Hostage* HostageIn(const EventPayload& data, std::string_view eventName) {
  SceneObject* object = PayloadObject<Hostage>(data, eventName);
  return object ? object->Get<Hostage>() : nullptr;
}
}  // namespace

void HostageTracer::Awake() { hero = Get<Hero>(); }

void HostageTracer::OnEnable() {
  EventManager::StartListening(Events::OnHostageInstantiated, this,
                               &HostageTracer::OnHostageInstantiated);
  EventManager::StartListening(Events::OnHostageFreed, this, &HostageTracer::OnHostageFreed);
}

void HostageTracer::OnDisable() {
  EventManager::StopListening(Events::OnHostageInstantiated, this,
                              &HostageTracer::OnHostageInstantiated);
  EventManager::StopListening(Events::OnHostageFreed, this, &HostageTracer::OnHostageFreed);
}

void HostageTracer::SetTracingState(State state) {
  tracingState = state;
  if (Trace::Enabled())
    Trace::Record("hostage_tracer", {{"state", EnumName(state)},
                                     {"hostage", {nearestHostagePosition.x, nearestHostagePosition.y,
                                                  nearestHostagePosition.z}}});
}

void HostageTracer::StartTracing() {
  SetTracingState(State::TracingHostage);
  // Cancelled first, so that a second start does not leave two checks running.
  CancelCall(check_);
  check_ = CallEvery(kFirstCheckDelay, kCheckPeriod, [this] { Cron_NearestHostage(); });
}

// Stops only the repeating check; a look already begun still ends through EndPeekAfter.
void HostageTracer::StopTracing() {
  CancelCall(check_);
  check_ = 0;
}

void HostageTracer::OnHostageInstantiated(const EventPayload& data) {
  Hostage* hostage = HostageIn(data, Events::OnHostageInstantiated);
  if (!hostage) return;
  if (std::find(hostages.begin(), hostages.end(), hostage) == hostages.end())
    hostages.emplace_back(hostage);
  // A repeated announcement keeps the hostage's single entry but forgets the bots recorded for
  // her.
  if (Attackers* known = AttackersOf(*hostage))
    known->bots.clear();
  else
    hostageToAttackingBotList.push_back({Ref<Hostage>(hostage), {}});
}

void HostageTracer::OnHostageFreed(const EventPayload& data) {
  const Hostage* hostage = HostageIn(data, Events::OnHostageFreed);
  if (!hostage) return;
  // Only the list of candidates shrinks; her entry in hostageToAttackingBotList stays.
  std::erase_if(hostages, [hostage](const Ref<Hostage>& h) { return h.Get() == hostage; });
}

HostageTracer::Attackers* HostageTracer::AttackersOf(const Hostage& hostage) {
  for (Attackers& entry : hostageToAttackingBotList)
    if (entry.hostage.Get() == &hostage) return &entry;
  return nullptr;
}

void HostageTracer::Cron_NearestHostage() {
  // A hostage destroyed with its section is as good as gone.
  std::erase_if(hostages, [](const Ref<Hostage>& h) { return !h; });
  if (hostages.empty()) return;

  const Vec3 here = GetTransform().Position();
  const Hero* h = hero.Get();
  // Null when the hero's nearest target is something other than a bot; then no look can begin on
  // this pass.
  Bot* bot = h ? dynamic_cast<Bot*>(h->NearestTarget()) : nullptr;
  const float botDistance = bot ? glm::distance(bot->GetTransform().Position(), here)
                                : -std::numeric_limits<float>::infinity();

  // Raises the flag one check after the match, about 0.1 s into the look. Returning here also
  // freezes nearestHostagePosition at the spot found by the matching check.
  if (tracingState == State::PeepAtHostage) {
    shouldLookAtHostage = true;
    return;
  }
  if (tracingState != State::TracingHostage) {
    shouldLookAtHostage = false;
    return;
  }

  Hostage* nearest = nullptr;
  float nearestDistance = std::numeric_limits<float>::infinity();
  for (const Ref<Hostage>& candidate : hostages) {
    const float d = glm::distance(candidate->GetTransform().Position(), here);
    if (!nearest || d < nearestDistance) {
      nearest = candidate.Get();
      nearestDistance = d;
    }
  }
  // nearest is set here: the list was not empty, and the first candidate is taken whatever its
  // distance.
  nearestHostagePosition = nearest->GetTransform().Position();
  nearestHostageDistance = nearestDistance;

  // Compares two distances from the hero, not the gap between bot and hostage: a bot at 95 and a
  // hostage at 110 differ by 15, under 20, and match, while a difference of exactly 20 does not.
  if (bot && std::abs(nearestHostageDistance - botDistance) < kAttackDistanceTolerance &&
      bot->GetBotState() != BotState::Idle) {
    Attackers* attackers = AttackersOf(*nearest);
    if (!attackers) {
      hostageToAttackingBotList.push_back({Ref<Hostage>(nearest), {}});
      attackers = &hostageToAttackingBotList.back();
    }
    if (std::find(attackers->bots.begin(), attackers->bots.end(), bot) == attackers->bots.end()) {
      attackers->bots.emplace_back(bot);
      bot->onBotStateChange.Add([](BotState, BotState) {});
    }
    SetTracingState(State::PeepAtHostage);
    StartRoutine(EndPeekAfter(kPeekSeconds));
  }
  shouldLookAtHostage = false;
}

Routine HostageTracer::EndPeekAfter(float seconds) {
  co_await WaitSeconds(seconds);
  SetTracingState(State::LookAtAttackingBot);
  handledStateChange = false;
  // Lowered here as well: a hostage freed during the look leaves no check to lower it, and
  // the camera would stare at her empty spot for the rest of the level.
  shouldLookAtHostage = false;
}

}  // namespace ql
