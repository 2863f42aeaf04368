#include "game/hero/arrow.h"

#include <array>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "game/enemies/bot.h"
#include "game/enemies/hostage.h"
#include "game/enemies/hostage_chain.h"
#include "game/enemies/ninja_bot_props.h"
#include "game/flow/game_controller.h"
#include "game/hero/balancing_prop.h"
#include "game/hero/crate.h"
#include "game/hero/destructible.h"
#include "game/hero/explosive.h"
#include "game/hero/explosive_details.h"
#include "game/hero/time_manager.h"
#include "game/progression/particle_manager.h"
#include "game/progression/sound_manager.h"
#include "game/runtime/constants.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"
#include "game/tech/pool_manager.h"

namespace ql {
namespace {
constexpr float kFlightMass = 50;
constexpr float kDroppedMass = 100;
constexpr double kAirCheckPeriod = 0.2;
// What an arrow in flight keeps awake around it: more than a second of flight at the
// bow's release speed, so that what it reaches is awake steps before it arrives.
constexpr float kFlightReach = 600;
constexpr int kEffectPoolSize = 8;
// Stuck in a body, the arrow drops once it has touched nothing for this long.
constexpr double kDropAfter = 1.0;
constexpr float kBlastRange = 30;
constexpr float kSurfaceBlastLift = 3;
// How far a body hit drives the arrow on from where its tip met the part: through a torso,
// so that a body flung back against a wall meets it with the tip and is pinned there.
constexpr float kBodyPenetration = 3.5f;

void Haptic(HapticKind kind) {
  if (GameController* controller = GameController::Instance()) controller->PlayHaptic(kind);
}

void Sound(Audios sound) {
  if (SoundManager* sounds = SoundManager::Instance()) sounds->PlayAudio(sound);
}

void SlowTime(std::function<void()> callback = {}) {
  if (TimeManager* time = TimeManager::Instance())
    time->SlowTimeFor(TimeManagerUsecase::KillShot, std::move(callback));
}

// Restarts every particle system of an effect's tree, without collecting them first.
void PlayEffectTree(SceneObject& object) {
  if (ParticleSystem* system = object.Get<ParticleSystem>()) system->Play();
  // An inactive child is skipped together with its whole subtree, so parts of an effect that are
  // switched off stay silent.
  for (Transform* child : object.GetTransform().Children())
    if (child->Object().ActiveSelf()) PlayEffectTree(child->Object());
}

// The first component of type T on the object or, failing that, on its ancestors.
template <class T>
T* NearestAncestor(SceneObject& object) {
  return object.GetInParents<T>();
}
}  // namespace

const std::string& ArrowPoolKey(Arrow::Type type) {
  // Built once: handing an arrow back must not make a string per shot.
  static const std::array<std::string, 4> keys = [] {
    // The enum value is the index, so the size must cover the values 0 to 3 of Arrow::Type and has
    // to grow with any new type. Frost, value 1, fills slot 1 with "ArrowPool_Frost".
    std::array<std::string, 4> out;
    for (const auto& [value, name] : EnumNames<Arrow::Type>::kEntries)
      out[static_cast<std::size_t>(value)] = std::string(GameConstants::c_ArrowPoolKey) + name;
    return out;
  }();
  const auto index = static_cast<std::size_t>(type);
  // A value outside the table, such as 7 or a negative one (huge after the cast), falls back to
  // slot 0, the Default key.
  return keys[index < keys.size() ? index : 0];
}

void Arrow::DeclareFields(FieldList<Arrow>& f) {
  f.Add("hitParticle", &Arrow::hitParticle)
      .Add("surfaceHitParticle", &Arrow::surfaceHitParticle)
      .Add("lastHitParticle", &Arrow::lastHitParticle)
      .Add("arrowType", &Arrow::arrowType);
}

RigidBody* Arrow::Body() const {
  return rigidBody_.Get();
}
MeshRenderer* Arrow::Renderer() const {
  return meshRenderer_.Get();
}
Collider* Arrow::ArrowCollider() const {
  return collider_.Get();
}
RigidBody* Arrow::HitPart() const {
  return hitPartRB.Get();
}
Bot* Arrow::HitBot() const {
  return hitBot.Get();
}

void Arrow::Awake() {
  SceneObject& self = Object();
  rigidBody_ = self.Get<RigidBody>();
  trail = self.GetInChildren<TrailRenderer>(true);
  collider_ = self.GetInChildren<Collider>(true);
  meshRenderer_ = self.GetInChildren<MeshRenderer>(true);
  m_ParticleSystem = self.GetInChildren<ParticleSystem>(true);
  // The first child is taken as the holder of the flight effect, so the order of the children
  // matters. The local pose and scale read here are what Init gives back to a reused arrow.
  const Transform& t = GetTransform();
  if (t.ChildCount() > 0) ParticleSystemParent = &t.Child(0)->Object();
  startingPosition = t.LocalPosition();
  startingRotation = t.LocalRotation();
  startingScale = t.LocalScale();
  // The pool keys are made once from the effect names, so PlaceEffect builds no string per hit. An
  // effect that is not set gets an empty key, which is not used because PlaceEffect returns first.
  for (Effect which : {Effect::Hit, Effect::SurfaceHit, Effect::LastHit}) {
    const SceneObject* effect = EffectTemplate(which);
    effectPoolKeys_[static_cast<std::size_t>(which)] =
        effect ? "ArrowEffect_" + effect->Name() : "";
  }
  // Nothing it passes between two steps may be missed.
  if (RigidBody* body = rigidBody_.Get()) body->SetFastMover(true);
}

void Arrow::Init() {
  if (ParticleSystem* effect = m_ParticleSystem.Get()) effect->Play();
  if (SceneObject* holder = ParticleSystemParent.Get()) holder->SetActive(true);
  if (TrailRenderer* ribbon = trail.Get()) {
    ribbon->SetEnabled(true);
    ribbon->SetEmitting(true);
    ribbon->Clear();  // a reused arrow must not draw a line back to where it was
  }
  IsArrowHooked = false;
  // Contacts are resolved through trigger callbacks, and sticking, pinning or dropping switched
  // the trigger off, so it must be on again before the next flight.
  if (Collider* c = collider_.Get()) c->SetTrigger(true);
  shouldCheckForDeath = true;
  reachedDeath = false;
  StopAirCheck();
  // Undoes sticking and dropping: the body moves freely again, its mass returns from 100 to 50,
  // gravity is off and no speed is left over.
  if (RigidBody* body = rigidBody_.Get()) {
    body->SetKinematic(false);
    body->SetMass(kFlightMass);
    body->SetUseGravity(false);
    body->SetVelocity(Vec3(0));
    body->SetAngularVelocity(Vec3(0));
  }
  // A bot left over from the last flight would make the next wall contact pin that bot instead of
  // sticking the arrow into the wall.
  hitPartRB.Reset();
  hitBot.Reset();
  Transform& t = GetTransform();
  t.SetLocalPose(startingPosition, startingRotation);
  t.SetLocalScale(startingScale);
}

void Arrow::HandleDestroy() {
  // Ends the timed check first, so that it cannot drop an arrow that has already been handed back.
  StopAirCheck();
  if (KestrelPackages::Tech::PoolManager* pools = KestrelPackages::Tech::PoolManager::Instance()) {
    pools->FreeInstance(ArrowPoolKey(arrowType), &Object());
  } else {
    Object().SetActive(false);  // no pools in this scene: at least stop it
  }
}

void Arrow::DisableTrailIfAny() {
  if (TrailRenderer* ribbon = trail.Get()) ribbon->SetEnabled(false);
  if (ParticleSystem* effect = m_ParticleSystem.Get()) effect->Stop();
  if (SceneObject* holder = ParticleSystemParent.Get()) holder->SetActive(false);
}

void Arrow::Update() {
  AlignWithVelocity();
  KeepAheadAwake();
  // The air check runs on the arrow's own clock: a timed call per body hit would cost the
  // engine's call list a slot each time.
  if (nextAirCheck_ >= 0 && GetWorld().Time().Time() >= nextAirCheck_) {
    nextAirCheck_ += kAirCheckPeriod;
    CheckIfArrowIsInAir();
  }
}

// Before each step too, so the swept shape of a fresh shot already lies along its flight.
void Arrow::FixedUpdate() {
  AlignWithVelocity();
}

// In flight, the arrow keeps awake what it may meet (the level suspends what nothing can).
// The level decides in each frame's LateUpdate: said from Update, this is heard every frame,
// also in a frame shorter than a physics step that has no step at all.
void Arrow::KeepAheadAwake() {
  if (reachedDeath || IsArrowHooked) return;
  const RigidBody* body = rigidBody_.Get();
  if (!body || body->IsKinematic()) return;
  if (GameController* controller = GameController::Instance())
    controller->Suspension().Observe(GetTransform().Position(), kFlightReach);
}

void Arrow::AlignWithVelocity() {
  // A dropped arrow keeps the rotation physics gives it instead of being turned nose first along
  // its fall.
  if (reachedDeath) return;
  const RigidBody* body = rigidBody_.Get();
  if (!body || body->IsKinematic()) return;
  const Vec3 velocity = body->Velocity();
  const float speed = glm::length(velocity);
  // Without a usable speed there is no direction, and the division below would give invalid
  // numbers.
  if (speed <= 1e-6f) return;
  Transform& t = GetTransform();
  const Vec3 forward = velocity / speed;
  // Saves a rotation write while the direction is within about 0.08 degrees of the current one.
  if (glm::dot(forward, t.Forward()) > 0.999999f) return;  // already along it
  // Within about 2.6 degrees of straight up or down, kUp is nearly parallel to the flight and
  // cannot fix the roll, so kForward serves as the up hint.
  t.SetRotation(LookRotation(forward, std::abs(forward.y) > 0.999f ? kForward : kUp));
}

void Arrow::OnTriggerEnter(Collider& other) {
  HandleContact(other);
}

void Arrow::OnTriggerStay(Collider& /*other*/) {
  // Only an arrow in a bot's body needs the touch time. Any collider it overlaps counts as a
  // touch, not just parts of that bot.
  if (!IsArrowHooked || !hitBot) return;
  lastTriggerHitTime = GetWorld().Time().Time();
}

std::optional<RaycastHit> Arrow::CastForward() const {
  const Transform& t = GetTransform();
  return PhysicsWorld::Of(GetWorld()).Raycast(t.Position(), t.Forward());
}

void Arrow::PlaceEffect(Effect which, const Vec3& position) const {
  SceneObject* original = EffectTemplate(which);
  if (!original) return;
  // The effect keeps its template's rotation, whatever direction the arrow came from.
  const Quat rotation = original->GetTransform().Rotation();
  auto* pools = KestrelPackages::Tech::PoolManager::Instance();
  if (!pools) {
    GetWorld().Instantiate(*original, position, rotation);
    return;
  }
  // Hit effects come from small limited pools shared by every arrow whose template names
  // the same effect: a busy pool reuses its oldest copy, so a shot never creates one.
  const std::string& key = effectPoolKeys_[static_cast<std::size_t>(which)];
  // The first arrow to need an effect creates its pool; later arrows with the same key find it
  // there.
  if (!pools->PoolExists(key)) pools->CreatePool(key, original, kEffectPoolSize, true);
  SceneObject* copy = pools->GetInstance(key);
  if (!copy) return;
  copy->GetTransform().SetPositionAndRotation(position, rotation);
  PlayEffectTree(*copy);
}

SceneObject* Arrow::EffectTemplate(Effect which) const {
  switch (which) {
    case Effect::Hit:
      return hitParticle.Get();
    case Effect::SurfaceHit:
      return surfaceHitParticle.Get();
    case Effect::LastHit:
      return lastHitParticle.Get();
  }
  return nullptr;
}

// Works in two halves. The first serves an arrow that is still free: props, glass, shields,
// vehicles and bodies. The second handles walls, surfaces, crates, explosives and hostages.
// IsArrowHooked is read again between the tags because a reaction may set it, and some are handed
// the arrow itself.
void Arrow::HandleContact(Collider& other) {
  SceneObject& entered = other.Object();
  const std::string& tag = entered.Tag();

  if (!IsArrowHooked) {
    if (tag == "BalancingProp") {
      if (BalancingProp* prop = entered.Get<BalancingProp>()) prop->HandleHitByArrow(*this);
    }
    if (!IsArrowHooked && tag == "Destructible") {
      // The arrow is not hooked here, so it keeps its speed and flies on through what it broke; a
      // crate is treated the same way below.
      if (Destructible* glass = entered.Get<Destructible>()) glass->HandleDestroy();
      Haptic(HapticKind::MediumImpact);
    }
    if (!IsArrowHooked && tag == "Shield") {
      // Already set while HandleSwordHit runs, and taken back if the shield does not hold the
      // arrow, which then flies on and can still hit something else.
      IsArrowHooked = true;
      NinjaBotProps* shield = NearestAncestor<NinjaBotProps>(entered);
      const bool held = shield && shield->HandleSwordHit(GetTransform().Position(), *this);
      if (held) {
        DisableTrailIfAny();
      } else {
        IsArrowHooked = false;
      }
      Sound(Audios::ArrowWallHit);
    }
    if (!IsArrowHooked && tag == "BotVehicle") {
      IsArrowHooked = true;
      // A kinematic child moves with the vehicle. No timed check is started on this path, so the
      // arrow does not drop off later.
      if (RigidBody* body = rigidBody_.Get()) body->SetKinematic(true);
      GetTransform().SetParent(&entered.GetTransform());
      DisableTrailIfAny();
      Sound(Audios::ArrowWallHit);
    }
    if (!IsArrowHooked && tag == "Puppet") HandlePuppetHit(other);
  }

  // Tested before the hooked return below, since an arrow in a body is already hooked. For
  // example, a "Puppet" contact sets hitBot, and a "Wall" contact after it comes here, while a
  // free arrow goes to StickInto.
  if (tag == "Wall" && hitBot) {
    PinToWall();
  } else {
    // Covers arrows hooked by the first half or by an earlier contact. Returning here keeps the
    // blast at the end from firing a second time for the same contact.
    if (IsArrowHooked) {
      if (arrowType == Type::Explosive) SendExplosionEvent(tag);
      return;
    }
    if (tag == "Wall" || tag == "Surface") StickInto();
    if (!IsArrowHooked && tag == "Crate") {
      if (Crate* crate = entered.Get<Crate>()) crate->HandleDestroy();
      Haptic(HapticKind::MediumImpact);
    }
    if (!IsArrowHooked && tag == "Explosive") {
      if (Explosive* explosive = entered.Get<Explosive>()) explosive->HandleExplosion();
      Haptic(HapticKind::HeavyImpact);
      // Back to the pool once the slowed stretch is over.
      SlowTime([self = Ref<Arrow>(this)] {
        if (Arrow* arrow = self.Get()) arrow->HandleDestroy();
      });
      Sound(Audios::Explosion);
    }
    if (!IsArrowHooked && tag == "HostagePuppet") {
      IsArrowHooked = true;
      if (Hostage* hostage = NearestAncestor<Hostage>(entered))
        hostage->HostageHitWithArrow(*this, other);
    }
    if (!IsArrowHooked && tag == "HostageChain") {
      if (HostageChain* chain = entered.Get<HostageChain>()) chain->DestroyChain(*this);
    }
  }

  // Reached hooked only when the second half caught the arrow or a bot was pinned; crates and
  // glass leave it free, so an explosive arrow does not go off on them here.
  if (!IsArrowHooked) return;
  if (arrowType == Type::Explosive) SendExplosionEvent(tag);
}

void Arrow::HandlePuppetHit(Collider& part) {
  hitPartRB = part.Body();
  hitBot = NearestAncestor<Bot>(part.Object());
  Bot* bot = hitBot.Get();
  RigidBody* partBody = hitPartRB.Get();
  // A part without a rigid body cannot be judged by its body, so the collider object's name
  // decides instead.
  const bool head =
      Bot::IsHeadPart(partBody) ||
      (!partBody && part.Object().Name() == std::string(Bot::BODY_PART_PREFIX) + "Head");
  bool killing = false;
  // The cast must come before the arrow is pushed forward below, or the ray would start inside or
  // beyond the part. If it finds nothing, effect, sound and haptic are left out, but the arrow
  // still hooks and the bot is still told.
  if (const std::optional<RaycastHit> hit = CastForward()) {
    const bool onPuppet = hit->object && hit->object->HasTag("Puppet");
    // The ray may meet something other than a body part first; the effect then goes to the arrow's
    // own position.
    const Vec3 at =
        onPuppet ? hit->point : (rigidBody_ ? rigidBody_->Position() : GetTransform().Position());
    if (bot && bot->IsHitAtPartTerminal(partBody)) {
      if (bot->GetBotState() == BotState::Hit) bot->SetDeathType(DeathType::AERIAL);
      bot->SetDeathType(DeathType::LOW_HEALTH);
      PlaceEffect(Effect::LastHit, at);
      Haptic(HapticKind::HeavyImpact);
      killing = true;
    } else {
      PlaceEffect(Effect::Hit, at);
      if (head) {
        if (bot) bot->SetDeathType(DeathType::HEAD_SHOT);
        Haptic(HapticKind::HeavyImpact);
      } else {
        Haptic(HapticKind::LightImpact);
      }
    }
    Sound(Audios::ArrowHit);
  }
  // A head shot slows time even when the ray found nothing, since head is worked out before the
  // cast; killing is set only inside it. Frost arrows do not slow time.
  if (arrowType != Type::Frost && (head || killing)) SlowTime();

  DisableTrailIfAny();
  IsArrowHooked = true;
  GetTransform().Translate(GetTransform().Forward() * kBodyPenetration);
  if (bot) bot->HandleArrowHit(*this, partBody);
  // The part can be null here, when the collider had no rigid body, so listeners must allow for
  // that.
  EventManager::TriggerEvent(Events::OnArrowHitPuppet, static_cast<Component*>(partBody));
  OnArrowHitEventAction.Invoke(part.Object());

  // The hit itself counts as the first touch. For a hit at 10.0 with no touch after it, checks
  // fall due every 0.2 s and the first one to run later than 11.0 drops the arrow.
  lastTriggerHitTime = GetWorld().Time().Time();
  // The bot may have sent a frost arrow back to its pool already: nothing to watch then.
  nextAirCheck_ = Object().ActiveSelf() ? lastTriggerHitTime + kAirCheckPeriod : -1;
}

void Arrow::PinToWall() {
  // Callers must have made sure that hitBot is set; it is used below without a test.
  Bot* bot = hitBot.Get();
  bot->HandleArrowWallHit();
  if (RigidBody* part = hitPartRB.Get()) part->SetKinematic(true);
  if (Collider* c = collider_.Get()) c->SetTrigger(false);
  if (RigidBody* body = rigidBody_.Get()) body->SetKinematic(true);
  Haptic(HapticKind::MediumImpact);
  // With its trigger off the arrow gets no more touch times, so without this flag the timed check
  // would drop it from the wall after a second.
  shouldCheckForDeath = false;
  DisableTrailIfAny();
  bot->SetDeathType(DeathType::WALL);
}

void Arrow::StickInto() {
  IsArrowHooked = true;
  if (Collider* c = collider_.Get()) c->SetTrigger(false);
  if (RigidBody* body = rigidBody_.Get()) body->SetKinematic(true);
  DisableTrailIfAny();
  // The effect needs a point from the ray and is left out when there is none; sound and haptic
  // come either way.
  if (const std::optional<RaycastHit> hit = CastForward())
    PlaceEffect(Effect::SurfaceHit, hit->point);
  Sound(Audios::ArrowWallHit);
  Haptic(HapticKind::LightImpact);
}

void Arrow::CheckIfArrowIsInAir() {
  if (!shouldCheckForDeath) {
    StopAirCheck();  // pinned to a wall: it stays
    return;
  }
  // Touched within the last second, so it is still in the body; the next check is already
  // scheduled.
  if (GetWorld().Time().Time() - lastTriggerHitTime <= kDropAfter) return;
  reachedDeath = true;
  // Detached first, so that it falls on its own rather than moving with a parent.
  GetTransform().SetParent(nullptr);
  // No longer a trigger, the collider is solid and the falling arrow can come to rest on things.
  if (Collider* c = collider_.Get()) c->SetTrigger(false);
  if (RigidBody* body = rigidBody_.Get()) {
    body->SetKinematic(false);
    body->SetMass(kDroppedMass);
    body->SetUseGravity(true);
  }
  StopAirCheck();
}

void Arrow::StopAirCheck() {
  nextAirCheck_ = -1;
}

void Arrow::SendExplosionEvent(std::string_view tag) {
  Sound(Audios::Explosion);
  Haptic(HapticKind::LightImpact);
  const Vec3 position = GetTransform().Position();
  // The blast is centred on the arrow itself; the lift below moves only the visible effect. For a
  // "Surface" hit at height 0, the effect plays at height 3 and the event reports height 0.
  ExplosiveDetails details{position, kBlastRange, {}};
  if (ParticleManager* effects = ParticleManager::Instance()) {
    const Vec3 lift = tag == "Surface" ? Vec3(0, kSurfaceBlastLift, 0) : Vec3(0);
    effects->PlayParticle(Particles::ExplosiveArrowHit, position + lift);
  }
  EventManager::TriggerEvent(Events::OnExplosiveExploded, details);
  // Comes last because it gives the arrow up; the position was copied before.
  HandleDestroy();
}

}  // namespace ql
