// Bot: one enemy on the path, a humanoid ragdoll pulled toward an animated pose. It takes
// arrows body part by body part, dies by head shot, hit count, water, falls, wall pins,
// explosions or lying down too long, and reports its death on the bus. Its behaviour lives
// in state objects (one per state, made on the first frame and kept for the bot's life);
// the bot is their host: ChangeState picks the object for a state from the bot type's
// overrides or the defaults, and forwards the frame and physics-step calls to it.
//
// Costs: per frame, the current state's work, a pin-weight step, two height checks and a
// view test; per physics step, one downward ray from the hip (none while it stops posing and
// the scenery under it stands as it was). No allocation after the first frame.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_state_machine.h"
#include "engine/core/callback_list.h"
#include "engine/core/world.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigid_body.h"
#include "engine/puppet/puppet.h"
#include "engine/render/segmented_renderer.h"
#include "game/enemies/bot_types.h"
#include "game/enemies/hit_config.h"
#include "game/flow/i_target.h"
#include "game/hero/arrow.h"
#include "game/hero/explosive_details.h"
#include "game/runtime/event_manager.h"

namespace ql {

class BotBike;
class Hostage;
class IBotState;
class Material;
class Water;

inline constexpr std::size_t kBotStateCount = 13;

class Bot : public Component, public ITarget {
 public:
  // Ragdoll body parts are named after the rig's bones with this prefix.
  static constexpr std::string_view BODY_PART_PREFIX = "mixamorig:";
  // Every bot's first recorded cause of death, with the bot.
  static inline CallbackList<Bot*, DeathType> OnBotKill;

  // ---- authored ----
  BotType botType = BotType::Default;
  // Hero distance under which an idle bot starts walking (the slot sets it at placement).
  float startWalkingDistance = 100;
  float walkSpeed = 3;
  // Multiplies the back-off speed of the knock-back states.
  float impactWalfModifier = 1;
  std::vector<BodyPartToHitConfig> bodyPartToHitConfigs;
  // The maxHitCount-th arrow kills; the maxHitInHeadCount-th head arrow kills.
  int maxHitCount = 3;
  int maxHitInHeadCount = 1;
  // Ragdoll hip, spine and head. Where the template names a rig bone, the ragdoll's body
  // part of the same name stands in once the ragdoll is built.
  Ref<SceneObject> hip;
  Ref<SceneObject> spine;
  Ref<SceneObject> m_Head;
  // Layers probed for ground under the hip (never the bot's own ragdoll).
  LayerMask layers = kDefaultRaycastLayers;
  std::shared_ptr<Material> deadMaterial;
  std::shared_ptr<Material> frostMaterial;
  std::shared_ptr<Material> iceMaterial;
  std::shared_ptr<Material> hitWithExplosionMaterial;
  std::string gameObjectToApplyDeadMaterial = "man-swimsuit";
  std::vector<int> materialIndexesToChangeOnKill{0, 1, 2};
  std::vector<int> materialIndexesToChangeOnIceHit{0, 1, 2};
  std::vector<int> materialIndexesToChangeOnExplosiveHit{1};
  // The shattered-ice figure left when a frozen bot is broken.
  Ref<SceneObject> frostBreakObject;

  // ---- placement (level assembly) ----
  // The world point the bot walks to first; zero means none.
  Vec3 moveToPosition{0};
  bool hasMoveToPosition = false;
  void SetMoveToPosition(const Vec3& position) {
    moveToPosition = position;
    hasMoveToPosition = position != Vec3(0);
  }
  void SetStartWalkingDistance(float distance) { startWalkingDistance = distance; }

  // ---- called by arrows ----
  // True when this body hit (not yet counted) will be the lethal one; never for the head.
  bool IsHitAtPartTerminal(const RigidBody* part) const;
  ql::DeathType GetDeathType() const { return m_DeathType; }
  // Records only the first cause, and announces it through OnBotKill.
  void SetDeathType(ql::DeathType value);
  void HandleArrowHit(Arrow& arrow, RigidBody* part);
  // An arrow stuck in the bot met a wall: the torso stays where it is, the limbs hang.
  void HandleArrowWallHit();
  BotState GetBotState() const { return botState; }
  // Records a state without running any state object; for tools and the readers' tests.
  void SetBotState(BotState state) { botState = state; }

  // ---- called by props ----
  void HitBlockingDestructible() { HasHitBlockingDestructible = true; }
  void ClearHasHitBlockingDestructible() { HasHitBlockingDestructible = false; }
  bool GetHasHitBlockingDestructible() const { return HasHitBlockingDestructible; }

  // ---- state host ----
  void ChangeState(BotState targetState);
  void SendDeadEventAfter(float time);
  Routine SendEventAfter(float time);
  void SendDeathEvent();
  void DestroySelf();
  // Triggers are exclusive: setting one clears the one set before.
  void UpdateAnimationTrigger(const std::string& trigger);
  SceneObject& InstantiateGO(const SceneObject& original);
  // (from, to) after every recorded change.
  CallbackList<BotState, BotState> onBotStateChange;
  IBotState* CurrentBotState() const { return currentBotState; }

  // ---- for the state objects ----
  SceneObject* GetHip() const { return hip.Get(); }
  SceneObject* GetSpine() const { return spine.Get(); }
  SceneObject* Head() const { return m_Head.Get(); }
  SceneObject* GetPlayer() const { return player.Get(); }
  bool IsBotRebalancing() const { return IsRebalancing; }
  bool GetNoSurfaceUnder() const { return NoSurfaceUnder; }
  float GetWalkSpeed() const { return walkSpeed; }
  float GetImpactSpeedModifier() const { return impactWalfModifier; }
  AnimationStateMachine* GetAnimator() const { return animator.Get(); }
  Puppet* GetPuppet() const { return puppet.Get(); }
  SegmentedRenderer* GetBotMeshRenderer() const { return botMeshRenderer.Get(); }
  const std::shared_ptr<Material>& GetDeadMaterial() const { return deadMaterial; }
  const std::shared_ptr<Material>& GetFrostMaterial() const { return frostMaterial; }
  const std::shared_ptr<Material>& GetIceMaterial() const { return iceMaterial; }
  const std::shared_ptr<Material>& GetHitWithExplosionMaterial() const {
    return hitWithExplosionMaterial;
  }
  const std::set<int>& GetMaterialsToChangeOnKill() const {
    return materialIndexesToChangeOnKillSet;
  }
  const std::set<int>& GetMaterialsToChangeOnIceHit() const {
    return materialIndexesToChangeOnIceHitSet;
  }
  const std::set<int>& GetMaterialsToChangeOnExplosiveHit() const {
    return materialIndexesToChangeOnExplosiveHitSet;
  }
  RigidBody* GetLastHitPartRB() const { return lastHitPartRB.Get(); }
  void SetLastHitRB(RigidBody* part) { lastHitPartRB = part; }
  // The config stored under a full part name ("mixamorig:Head"), or null.
  const HitConfig* GetHitConfigFor(std::string_view bodyPart) const;
  void SetRePinSpeed(float speed) { rePinSpeed = speed; }
  float GetRePinSpeed() const { return rePinSpeed; }
  void SetArePropDestroyed(bool value) { arePropsDestroyed = value; }
  bool ArePropsDestroyed() const { return arePropsDestroyed; }
  int GetMaxArrowHitCount() const { return maxHitCount; }
  int GetMaxArrowHitInHeadCount() const { return maxHitInHeadCount; }
  int GetCurrentArrowHitCount() const { return arrowHitCount; }
  int GetCurrentArrowHitInHeadCount() const { return arrowHitInHeadCount; }
  Vec3 GetMoveToPosition() const { return moveToPosition; }
  const ExplosiveDetails& GetExplosiveDetails() const { return explosiveDetails; }
  void SetBumpDirection(const Vec3& direction) { bumpDirection = direction; }
  Vec3 GetBumpDirection() const { return bumpDirection; }
  Arrow::Type GetLastHitArrowType() const { return lastHitArrowType; }
  bool IsBotFrosting() const { return isBotForsting; }
  void SetIsBotFrosting(bool value) { isBotForsting = value; }
  BotState LastStateBeforeHit() const { return lastStateBeforeHit; }
  void SetLastStateBeforeHit(BotState state) { lastStateBeforeHit = state; }
  SceneObject* FrostBreakObject() const { return frostBreakObject.Get(); }
  Hostage* HeldHostage() const;
  BotBike* GetBotBike() const;
  BotType GetBotType() const { return botType; }
  bool IsGameStarted() const { return isGameStarted; }
  bool IsGameOver() const { return isGameOver; }
  float StartingPinWeight() const { return startingPinWeight; }
  // Whether a part's full name is the prefix followed by bone ("Head", "Spine1").
  static bool IsBodyPart(std::string_view partName, std::string_view bone);
  static bool IsHeadPart(const RigidBody* part);

  // ---- ITarget ----
  bool IsTargetable() const override { return IsTargetableBotState(botState); }
  Vec3 Position() const override { return PointOf(hip); }
  bool IsVisibilityCheckRequired() const override {
    return botState == BotState::Idle || botState == BotState::Walking;
  }
  Vec3 VisibilityCheckPosition() const override { return PointOf(m_Head); }
  float MinDistanceFromTarget() const override { return 75; }
  float StoppingDistanceFromTarget() const override { return 130; }
  bool IsStatic() const override { return botState == BotState::Idle; }
  void OnTargeted() override {}
  void WhileMinDistanceReached() override {}

  Bot();
  ~Bot() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  static void DeclareFields(FieldList<Bot>& f);

 private:
  using StateTable = std::array<IBotState*, kBotStateCount>;

  void RegisterStates();
  void OnGameStarted(const EventPayload&);
  void OnGameOver(const EventPayload& data);
  void OnExplosiveExploded(const EventPayload& data);
  // An idle bot that nobody can see or touch (far from the hero, out of the camera's
  // view) stops posing: its animation clocks and events go on, its ragdoll sleeps.
  void UpdatePosing();
  bool MayStopPosing(const Puppet& p);
  void UpdatePinWeight(float deltaTime);
  void ProbeGround();
  float RagdollRootHeight() const;
  void ActivateRagdollIfKinematic();
  Vec3 PointOf(const Ref<SceneObject>& part) const;

  BotState botState = BotState::Idle;
  IBotState* currentBotState = nullptr;
  std::vector<std::unique_ptr<IBotState>> stateObjects;
  StateTable defaultBotStatesDict{};
  // Only this bot's own type has overrides.
  StateTable botTypeToBotStatesDict{};
  ql::DeathType m_DeathType = ql::DeathType::NONE;
  Ref<RigidBody> lastHitPartRB;
  Arrow::Type lastHitArrowType = Arrow::Type::Default;
  int arrowHitCount = 0;
  int arrowHitInHeadCount = 0;
  BotState lastStateBeforeHit = BotState::Idle;
  bool IsRebalancing = false;
  bool NoSurfaceUnder = false;
  bool HasHitBlockingDestructible = false;
  bool isBotForsting = false;
  bool arePropsDestroyed = false;
  Ref<SceneObject> player;
  Ref<Puppet> puppet;
  std::map<std::string, HitConfig, std::less<>> bodyPartToHitConfigDict;
  float rePinSpeed = 0.2f;
  float startingPinWeight = 1;
  Ref<AnimationStateMachine> animator;
  Ref<SegmentedRenderer> botMeshRenderer;
  double timeRebalancingStart = 0;
  bool isGameStarted = false;
  bool isGameOver = false;
  std::set<int> materialIndexesToChangeOnKillSet;
  std::set<int> materialIndexesToChangeOnIceHitSet;
  std::set<int> materialIndexesToChangeOnExplosiveHitSet;
  std::string lastAimationTrigger;
  ExplosiveDetails explosiveDetails;
  Vec3 bumpDirection{0};
  float startingBotHipY = 0;
  std::mutex syncLock;
  Ref<Hostage> hostage;
  Ref<BotBike> botBike;
  Ref<Water> water;
  Ref<RigidBody> hipBody;
  Ref<SceneObject> ragdollRoot;
  // The last ground probe that met static scenery: the scenery's version, the hip's place
  // and its height above the ground. A culled bot reuses it while neither changes.
  struct GroundProbe {
    std::uint64_t scenery = ~std::uint64_t(0);
    Vec3 hip{0};
    float height = 0;
  } groundProbe;
};

}  // namespace ql
