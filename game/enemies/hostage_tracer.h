// HostageTracer: on the hero's object, watches ten times a second whether the bot the hero
// is closest to stands by the nearest hostage. The first time a moving bot does, it asks for
// a 5 s look at that hostage (ShouldLookAtHostage, NearestHostagePosition), once per level;
// the follow camera is the one that looks.
//
// Costs: one check every 0.1 s of game time, linear in the level's unfreed hostages.
#pragma once

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "game/runtime/event_manager.h"

namespace ql {

class Bot;
class Hero;
class Hostage;

class HostageTracer : public Component {
 public:
  enum class State : std::int32_t {
    None = 0,
    TracingHostage = 1,
    PeepAtHostage = 2,
    HostageAreaSecured = 3,
    ReadyToLookAtHostage = 4,
    LookingAtHostage = 5,
    LookAtAttackingBot = 6,
    CheckForAttachingBot = 7,
  };
  static constexpr float kFirstCheckDelay = 0.5f;
  static constexpr float kCheckPeriod = 0.1f;
  static constexpr float kPeekSeconds = 5;
  // How close (in units) the bot's and the hostage's distances from the hero must be.
  static constexpr float kAttackDistanceTolerance = 20;

  bool ShouldLookAtHostage() const { return shouldLookAtHostage; }
  const Vec3& NearestHostagePosition() const { return nearestHostagePosition; }
  State TracingState() const { return tracingState; }

  void StartTracing();
  void StopTracing();
  // The scheduled check; public so that the order of its rules can be read and tested.
  void Cron_NearestHostage();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override { StartTracing(); }

  static void DeclareFields(FieldList<HostageTracer>&) {}

 private:
  struct Attackers {
    Ref<Hostage> hostage;
    std::vector<Ref<Bot>> bots;
  };

  void OnHostageInstantiated(const EventPayload& data);
  void OnHostageFreed(const EventPayload& data);
  Attackers* AttackersOf(const Hostage& hostage);
  void SetTracingState(State state);
  Routine EndPeekAfter(float seconds);

  std::vector<Ref<Hostage>> hostages;
  Ref<Hero> hero;
  bool shouldLookAtHostage = false;
  Vec3 nearestHostagePosition{0};
  State tracingState = State::ReadyToLookAtHostage;
  bool handledStateChange = false;
  float nearestHostageDistance = std::numeric_limits<float>::infinity();
  std::vector<Attackers> hostageToAttackingBotList;
  TimedCallId check_ = 0;
};

template <>
struct EnumNames<HostageTracer::State> {
  using S = HostageTracer::State;
  static constexpr std::pair<S, const char*> kEntries[] = {
      {S::None, "None"},
      {S::TracingHostage, "TracingHostage"},
      {S::PeepAtHostage, "PeepAtHostage"},
      {S::HostageAreaSecured, "HostageAreaSecured"},
      {S::ReadyToLookAtHostage, "ReadyToLookAtHostage"},
      {S::LookingAtHostage, "LookingAtHostage"},
      {S::LookAtAttackingBot, "LookAtAttackingBot"},
      {S::CheckForAttachingBot, "CheckForAttachingBot"}};
};

}  // namespace ql
