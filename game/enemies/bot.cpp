/*
 * Runs one enemy: it sets up the ragdoll, hands each frame and physics step to the current state
 * object, and turns arrows, blasts, falls and water into state changes. Start resolves the body
 * parts and registers the states before it enters Idle, because later calls rely on both. Physics
 * steps probe the ground and set the flags and timer that decide pin weight and death by lying
 * down; frames check distance to the hero, water and falls. Arrow and blast handlers store what
 * hit the bot before they call ChangeState, so that the state being entered can read it. Dead is
 * final: ChangeState leads nowhere from it.
 */
#include "game/enemies/bot.h"

#include <algorithm>

#include "engine/anim/animation_state_machine.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/puppet/puppet.h"
#include "engine/render/material.h"
#include "engine/render/segmented_renderer.h"
#include "game/enemies/bot_bike.h"
#include "game/enemies/hostage.h"
#include "game/enemies/hostage_spawner.h"
#include "game/enemies/i_bot_state.h"
#include "game/enemies/out_of_sight.h"
#include "game/flow/game_controller.h"
#include "game/flow/water.h"
#include "game/runtime/events.h"

namespace ql {

namespace {
// Ground probe: ray length, "down" below this height, "no ground" above that one.
constexpr float kProbeLength = 50;
constexpr float kDownHeight = 6;
constexpr float kNoGroundHeight = 25;
// Seconds a bot may stay down or without ground before it dies.
constexpr float kDownTimeToDie = 5;
// Drop below the starting hip height that counts as off the platform.
constexpr float kOffPlatformDrop = 20;
// An explosion kills within this share of its range.
constexpr float kExplosionKillShare = 0.25f;
}  // namespace

// Defined here because the header only forward-declares IBotState, and destroying the vector of
// unique_ptr needs the complete type.
Bot::Bot() = default;
Bot::~Bot() = default;

// A Range applies to the field added just before it, so the two must stay together. The hit counts
// start at 1 because a maxHitCount of 0 could never equal arrowHitCount + 1 in
// IsHitAtPartTerminal.
void Bot::DeclareFields(FieldList<Bot>& f) {
  f.Add("botType", &Bot::botType)
      .Add("startWalkingDistance", &Bot::startWalkingDistance)
      .Range(0, 10000)
      .Add("walkSpeed", &Bot::walkSpeed)
      .Range(0, 1000)
      .Add("impactWalfModifier", &Bot::impactWalfModifier)
      .Range(0, 100)
      .Add("bodyPartToHitConfigs", &Bot::bodyPartToHitConfigs)
      .Add("maxHitCount", &Bot::maxHitCount)
      .Range(1, 1000)
      .Add("maxHitInHeadCount", &Bot::maxHitInHeadCount)
      .Range(1, 1000)
      .Add("hip", &Bot::hip)
      .Add("spine", &Bot::spine)
      .Add("m_Head", &Bot::m_Head)
      .Add("layers", &Bot::layers)
      .Add("deadMaterial", &Bot::deadMaterial)
      .Add("frostMaterial", &Bot::frostMaterial)
      .Add("iceMaterial", &Bot::iceMaterial)
      .Add("hitWithExplosionMaterial", &Bot::hitWithExplosionMaterial)
      .Add("gameObjectToApplyDeadMaterial", &Bot::gameObjectToApplyDeadMaterial)
      .Add("materialIndexesToChangeOnKill", &Bot::materialIndexesToChangeOnKill)
      .Range(0, 63)
      .Add("materialIndexesToChangeOnIceHit", &Bot::materialIndexesToChangeOnIceHit)
      .Range(0, 63)
      .Add("materialIndexesToChangeOnExplosiveHit", &Bot::materialIndexesToChangeOnExplosiveHit)
      .Range(0, 63)
      .Add("frostBreakObject", &Bot::frostBreakObject);
}

// The length test makes this an exact match. For "Head" the name must have 10 + 4 = 14 characters;
// without it "mixamorig:ForeHead" would pass as a head too.
bool Bot::IsBodyPart(std::string_view partName, std::string_view bone) {
  return partName.size() == BODY_PART_PREFIX.size() + bone.size() &&
         partName.starts_with(BODY_PART_PREFIX) && partName.ends_with(bone);
}

bool Bot::IsHeadPart(const RigidBody* part) {
  return part && IsBodyPart(part->Object().Name(), "Head");
}

// ---- creation and first frame ----

void Bot::Awake() {
  puppet = Object().GetInChildren<Puppet>(true);
  // The sets are filled once, here, and drop duplicate indexes; a later change to the authored
  // vectors does not reach the states.
  materialIndexesToChangeOnKillSet = {materialIndexesToChangeOnKill.begin(),
                                      materialIndexesToChangeOnKill.end()};
  materialIndexesToChangeOnIceHitSet = {materialIndexesToChangeOnIceHit.begin(),
                                        materialIndexesToChangeOnIceHit.end()};
  materialIndexesToChangeOnExplosiveHitSet = {materialIndexesToChangeOnExplosiveHit.begin(),
                                              materialIndexesToChangeOnExplosiveHit.end()};
}

void Bot::OnEnable() {
  // Each listener added here needs its match in OnDisable, with the same event and method.
  EventManager::StartListening(Events::OnGameStarted, this, &Bot::OnGameStarted);
  EventManager::StartListening(Events::OnGameOver, this, &Bot::OnGameOver);
  EventManager::StartListening(Events::OnExplosiveExploded, this, &Bot::OnExplosiveExploded);
}

void Bot::OnDisable() {
  EventManager::StopListening(Events::OnGameStarted, this, &Bot::OnGameStarted);
  EventManager::StopListening(Events::OnGameOver, this, &Bot::OnGameOver);
  EventManager::StopListening(Events::OnExplosiveExploded, this, &Bot::OnExplosiveExploded);
}

void Bot::Start() {
  World& world = GetWorld();
  Transform* characterAnim = GetTransform().Find("CharacterAnim");
  // A template may name rig bones for the hip, spine and head; the ragdoll's parts of the
  // same names are what carries the bodies.
  if (Puppet* p = puppet.Get()) {
    // The loop holds pointers to the fields so that the swap writes back into them. A part that
    // already has a body is kept, and so is one for which the ragdoll has no body. It must run
    // before hipBody and startingBotHipY are read below.
    for (Ref<SceneObject>* part : {&hip, &spine, &m_Head}) {
      SceneObject* authored = part->Get();
      if (authored && !authored->Get<RigidBody>()) {
        if (RigidBody* body = p->PartBody(authored->Name())) *part = &body->Object();
      }
    }
    if (!p->Parts().empty()) ragdollRoot = p->Parts().front().object;
  }
  hipBody = hip ? hip->Get<RigidBody>() : nullptr;
  if (botType == BotType::HoldingHostage) {
    if (HostageSpawner* spawner = Get<HostageSpawner>()) {
      hostage = spawner->SpawnAndGetHostage();
      if (Hostage* held = hostage.Get()) held->SetHolder(this);
    }
  }
  if (botType == BotType::BotInBike) botBike = Get<BotBike>();
  player = world.FindWithTag("Player");
  if (characterAnim) animator = characterAnim->Object().Get<AnimationStateMachine>();
  // Read before any state runs, since UpdatePinWeight restores the weight only while it is below
  // this value.
  if (Puppet* p = puppet.Get()) startingPinWeight = p->PinWeight();
  bodyPartToHitConfigDict.clear();
  for (const BodyPartToHitConfig& entry : bodyPartToHitConfigs) {
    // Keys carry the prefix, so an entry for "Head" is found as "mixamorig:Head". When a name is
    // listed twice, the last entry wins.
    bodyPartToHitConfigDict.insert_or_assign(std::string(BODY_PART_PREFIX) + entry.bodyPartName,
                                             entry.hitConfig);
  }
  if (characterAnim) {
    Transform* skin = characterAnim->Find(gameObjectToApplyDeadMaterial);
    if (!skin) skin = characterAnim->FindDeep(gameObjectToApplyDeadMaterial);
    if (skin) botMeshRenderer = skin->Object().Get<SegmentedRenderer>();
  }
  // Without this, a bot started at 60 s whose first ground ray misses would seem to have been
  // without ground for 60 s and die at once.
  timeRebalancingStart = world.Time().Time();
  // Baseline for the fall check in Update: a hip starting at height 10 means death once the
  // ragdoll root is below -10.
  startingBotHipY = PointOf(hip).y;
  // The level's water is the controller's; only a scene without one (a test's) looks it up,
  // since a world-wide scan per bot makes a long level's build grow with its square.
  const GameController* controller = GameController::Existing();
  water = controller && controller->GetWater() ? controller->GetWater() : world.FindFirst<Water>();
  RegisterStates();
  if (Puppet* p = puppet.Get()) p->SetMode(PuppetMode::Kinematic);
  // botState is Idle already, but with no current object ChangeState takes the entry path instead
  // of re-entering, and reports a change from Idle to Idle.
  ChangeState(BotState::Idle);
}

// ---- state host ----

void Bot::ChangeState(BotState targetState) {
  // Every state starts from the pose the bot shows.
  if (Puppet* p = puppet.Get()) p->SetCulled(false);
  // Any request after death, even for Dead again, only switches the ragdoll off; no state object
  // runs and no change is reported.
  if (botState == BotState::Dead) {
    if (Puppet* p = puppet.Get()) p->SetMode(PuppetMode::Disabled);
    return;
  }
  if (targetState == botState && currentBotState) {
    currentBotState->OnStateReEnter();
    return;
  }
  if (currentBotState) currentBotState->OnStateExit();
  // The value indexes both tables, so every BotState must stay below kBotStateCount.
  const auto index = static_cast<std::size_t>(targetState);
  IBotState* next = botType != BotType::Default ? botTypeToBotStatesDict[index] : nullptr;
  if (!next) next = defaultBotStatesDict[index];
  // A state without an object is still recorded and reported; the bot then has nothing to forward
  // its updates to.
  if (!next) {
    currentBotState = nullptr;
    const BotState from = botState;
    botState = targetState;
    onBotStateChange.Invoke(from, targetState);
    return;
  }
  currentBotState = next;
  // During the entry GetBotState still returns the state being left, while CurrentBotState already
  // returns the new object.
  next->OnStateEnter();
  // Read only now: a change requested from inside the entry has run to completion first.
  const BotState from = botState;
  botState = targetState;
  onBotStateChange.Invoke(from, targetState);
}

void Bot::SendDeadEventAfter(float time) {
  StartRoutine(SendEventAfter(time));
}

Routine Bot::SendEventAfter(float time) {
  co_await WaitSeconds(time);
  SendDeathEvent();
}

// The payload is a pointer to the bot's scene object, not to the Bot.
void Bot::SendDeathEvent() {
  EventManager::TriggerEvent(Events::OnBotDead, &Object());
}

void Bot::DestroySelf() {
  GetWorld().Destroy(Object());
}

void Bot::UpdateAnimationTrigger(const std::string& trigger) {
  AnimationStateMachine* a = animator.Get();
  if (!a) return;
  if (!lastAimationTrigger.empty()) a->ResetTrigger(lastAimationTrigger);
  a->SetTrigger(trigger);
  lastAimationTrigger = trigger;
}

SceneObject& Bot::InstantiateGO(const SceneObject& original) {
  return GetWorld().Instantiate(original);
}

// ---- per frame and per physics step ----

void Bot::Update() {
  UpdatePosing();
  const float deltaTime = GetWorld().Time().DeltaTime();
  UpdatePinWeight(deltaTime);
  if (currentBotState) currentBotState->OnUpdate(deltaTime);
  // Tested after the state's update because that update can destroy the bot. Before the game
  // starts the state still runs, but waking, walking and the height checks wait.
  if (!isGameStarted || IsDestroyed()) return;
  Puppet* p = puppet.Get();
  const SceneObject* hero = player.Get();
  if (hero) {
    const float d = glm::distance(hero->GetTransform().Position(), GetTransform().Position());
    // Independent of the walking check below, so a nearby ragdoll wakes even after the game is
    // over.
    if (d < kRagdollWakeDistance && p && p->Mode() == PuppetMode::Kinematic) {
      p->SetMode(PuppetMode::Active);
    }
    if (!isGameOver && botState == BotState::Idle && d < startWalkingDistance) {
      ChangeState(BotState::Walking);
    }
  }
  const float rootY = RagdollRootHeight();
  // Water is checked first, so a bot below both limits dies of WATER; the fall check then finds it
  // Dead. The cause is set before the change so that the entry into Dead can read it.
  if (botState != BotState::Dead) {
    if (const Water* w = water.Get(); w && rootY < w->GetTransform().Position().y) {
      SetDeathType(DeathType::WATER);
      ChangeState(BotState::Dead);
    }
  }
  if (botState != BotState::Dead && rootY < startingBotHipY - kOffPlatformDrop) {
    SetDeathType(DeathType::OFF_PLATFORM);
    ChangeState(BotState::Dead);
  }
}

void Bot::UpdatePosing() {
  Puppet* p = puppet.Get();
  if (!p) return;
  p->SetCulled(MayStopPosing(*p));
}

bool Bot::MayStopPosing(const Puppet& p) {
  // Only an idle bot that follows its animation exactly: it is moved by nothing else, and
  // whatever changes that (a state change, a hit, an explosion, the hero coming near) makes
  // it pose again first.
  if (p.Mode() != PuppetMode::Kinematic || botState != BotState::Idle || IsDestroyed())
    return false;
  return OutOfSight(GetWorld(), player.Get(), GetTransform().Position(), PointOf(hip));
}

void Bot::UpdatePinWeight(float deltaTime) {
  Puppet* p = puppet.Get();
  if (!p) return;
  // At the default speed of 0.2 the weight drops by 0.6 a second without ground, from 1 to 0 in
  // about 1.7 s, and returns at 0.2 a second, in 5 s. Losing ground also unpins a dead bot, but
  // only a living one is pinned again.
  if (NoSurfaceUnder) {
    p->SetPinWeight(std::max(0.0f, p->PinWeight() - rePinSpeed * 3 * deltaTime));
  } else if (botState != BotState::Dead && p->PinWeight() < startingPinWeight) {
    p->SetPinWeight(std::min(1.0f, p->PinWeight() + rePinSpeed * deltaTime));
  }
}

void Bot::FixedUpdate() {
  if (currentBotState) currentBotState->OnFixedUpdate();
  ProbeGround();
  const double now = GetWorld().Time().Time();
  // Restarting the timer at every step keeps a frozen bot from dying of lying down; its five
  // seconds begin when it leaves this state.
  if (botState == BotState::HitWithFrostArrow) timeRebalancingStart = now;
  // A bot first found down at 10 s dies at the first step after 15 s, unless a probe in between
  // finds it upright and restarts the timer.
  if (botState != BotState::Dead && (NoSurfaceUnder || IsRebalancing) &&
      now - timeRebalancingStart > kDownTimeToDie) {
    ChangeState(BotState::Dead);
  }
}

void Bot::ProbeGround() {
  const SceneObject* hipObject = hip.Get();
  if (!hipObject) return;
  const double now = GetWorld().Time().Time();
  PhysicsWorld& physics = PhysicsWorld::Of(GetWorld());
  const Vec3 down(0, -1, 0);
  const Vec3 hipAt = hipObject->GetTransform().Position();
  float h = 0;
  const Puppet* p = puppet.Get();
  const std::uint64_t scenery = physics.SceneryVersion(layers, TriggerHits::Ignore);
  if (p && p->IsCulled() && groundProbe.scenery == scenery && groundProbe.hip == hipAt) {
    // Held still over the same static ground as at the last probe: the same answer.
    h = groundProbe.height;
  } else {
    // The bot's own ragdoll and vehicle are not ground: the ray looks through them.
    const std::optional<RaycastHit> hit =
        physics.Raycast(hipAt, down, kProbeLength, layers, TriggerHits::Ignore, &Object());
    // Forgets the stored probe first, so that a miss or a hit on a body leaves nothing to reuse;
    // only ground without a rigid body is stored again below.
    groundProbe.scenery = ~std::uint64_t(0);
    // The timer is left alone here, so time without any ground within the ray adds up toward
    // death.
    if (!hit) {
      NoSurfaceUnder = true;
      return;
    }
    h = std::abs(hipAt.y - hit->point.y);
    if (!hit->body) groundProbe = {scenery, hipAt, h};
  }
  NoSurfaceUnder = false;
  // With the ground at 0, a hip at 30 has no surface but restarts the timer, a hip at 4 is down,
  // and one from 6 to 25 inclusive is upright.
  if (h > kNoGroundHeight) {
    NoSurfaceUnder = true;
    timeRebalancingStart = now;
  } else if (h < kDownHeight) {
    // Restarts only on the first step down; doing so at every step would keep the five seconds
    // from ever passing.
    if (!IsRebalancing) timeRebalancingStart = now;
    IsRebalancing = true;
  } else {
    timeRebalancingStart = now;
    IsRebalancing = false;
  }
}

float Bot::RagdollRootHeight() const {
  if (const SceneObject* root = ragdollRoot.Get()) return root->GetTransform().Position().y;
  return PointOf(hip).y;
}

void Bot::ActivateRagdollIfKinematic() {
  if (Puppet* p = puppet.Get(); p && p->Mode() == PuppetMode::Kinematic) {
    p->SetMode(PuppetMode::Active);
  }
}

// ---- arrows ----

bool Bot::IsHitAtPartTerminal(const RigidBody* part) const {
  // Must be asked before HandleArrowHit counts the arrow. With maxHitCount 3 and two arrows
  // counted it is true; once the third is counted, 3 no longer equals 4. Head hits have their own
  // count.
  return !IsHeadPart(part) && maxHitCount == arrowHitCount + 1;
}

void Bot::SetDeathType(ql::DeathType value) {
  if (m_DeathType != DeathType::NONE || value == DeathType::NONE) return;
  // Stored before the callback, so a listener can read the cause and a nested call stops at the
  // guard above.
  m_DeathType = value;
  OnBotKill.Invoke(this, value);
}

void Bot::HandleArrowHit(Arrow& arrow, RigidBody* part) {
  ActivateRagdollIfKinematic();
  {
    // Covers the counters only. The mutex is not recursive, so holding it through ChangeState
    // would deadlock if a state led to another arrow hit on this bot. A null part counts as a body
    // hit.
    std::lock_guard<std::mutex> hold(syncLock);
    ++arrowHitCount;
    if (IsHeadPart(part)) ++arrowHitInHeadCount;
  }
  lastHitPartRB = part;
  lastHitArrowType = arrow.ArrowType();
  // While the kill is recorded the ragdoll is dying: a request for a hit state would only
  // re-enter the kill, so ordinary and explosive arrows are counted and nothing more.
  const bool dying = botState == BotState::KillWithFinalShot;
  // The arrow leaves the simulation and becomes a child of the part so that it moves with it;
  // without a part it is only made kinematic.
  auto stick = [&] {
    if (RigidBody* body = arrow.Body()) body->SetKinematic(true);
    if (part) arrow.GetTransform().SetParent(&part->GetTransform());
  };
  switch (arrow.ArrowType()) {
    // Combo and frost arrows change the state even while the final shot is being recorded; only
    // the other two types check dying.
    case Arrow::Type::Combo1:
      stick();
      ChangeState(BotState::HitWithCombo1Arrow);
      break;
    case Arrow::Type::Explosive:
      if (!dying) ChangeState(BotState::HitWithExplosiveArrow);
      break;
    case Arrow::Type::Frost:
      arrow.HandleDestroy();
      ChangeState(BotState::HitWithFrostArrow);
      break;
    case Arrow::Type::Default:
      stick();
      if (!dying) ChangeState(BotState::Hit);
      break;
  }
}

void Bot::HandleArrowWallHit() {
  for (RigidBody* body : Object().GetAllInChildren<RigidBody>(true)) {
    const std::string& name = body->Object().Name();
    // Matches pieces of the name, so "mixamorig:LeftUpLeg" stays loose, while a name with none of
    // these, such as an arm's, is held with the torso.
    const bool limb =
        name.find("Leg") != std::string::npos || name.find("Foot") != std::string::npos ||
        name.find("Hand") != std::string::npos || name.find("Head") != std::string::npos;
    if (!limb) body->SetKinematic(true);
  }
  ChangeState(BotState::Dead);
}

// ---- bus ----

void Bot::OnGameStarted(const EventPayload&) {
  isGameStarted = true;
}

void Bot::OnGameOver(const EventPayload& data) {
  isGameOver = true;
  // The pointer form of any_cast gives null for a payload that is not a bool, so the state then
  // stays as it is. Only a lost game (false) sends the bot back to Idle; isGameOver is set in each
  // case.
  const bool* completed = std::any_cast<bool>(&data);
  if (completed && !*completed) ChangeState(BotState::Idle);
}

void Bot::OnExplosiveExploded(const EventPayload& data) {
  // Wakes the ragdoll for a blast at any distance, before its reach is known.
  ActivateRagdollIfKinematic();
  if (botState == BotState::HitWithExplosiveArrow) return;
  const ExplosiveDetails* details = std::any_cast<ExplosiveDetails>(&data);
  if (!details) return;
  explosiveDetails = *details;
  const float d = glm::distance(GetTransform().Position(), details->position);
  // A blast without reach harms nobody (and must not divide by zero).
  if (details->impactRange <= 0) return;
  // Kills closer than three quarters of the range: with a range of 20, a distance of 14 gives 0.3
  // and kills, while 15 gives exactly 0.25 and does not.
  if ((details->impactRange - d) / details->impactRange > kExplosionKillShare) {
    SetDeathType(DeathType::EXPLOSION);
    // A blast strikes no single part, so the hip stands in for whatever reads the last hit part.
    lastHitPartRB = hipBody;
    ChangeState(BotState::HitWithExplosion);
  }
}

// ---- accessors ----

const HitConfig* Bot::GetHitConfigFor(std::string_view bodyPart) const {
  // The map's std::less<> lets a string_view be looked up without building a string. The pointer
  // returned lasts until Start refills the map.
  auto it = bodyPartToHitConfigDict.find(bodyPart);
  return it == bodyPartToHitConfigDict.end() ? nullptr : &it->second;
}

Hostage* Bot::HeldHostage() const {
  return hostage.Get();
}

BotBike* Bot::GetBotBike() const {
  return botBike.Get();
}

Vec3 Bot::PointOf(const Ref<SceneObject>& part) const {
  const SceneObject* o = part.Get();
  // Falls back to the bot's own position, so callers need no check for a missing part.
  return o ? o->GetTransform().Position() : Object().GetTransform().Position();
}

}  // namespace ql
