// Arrow: one pooled arrow. The bow prepares it (Init) and launches it; it flies straight
// without gravity as a swept fast mover with a trigger collider, so nothing between two
// physics steps is missed, and it resolves what it enters by the tag of that collider: a
// bot's body part, a hostage or its chain, a ninja's shield, a vehicle, walls and surfaces,
// crates, glass, explosives and balancing props. The arrow decides sticking, effects, sounds,
// haptics, slow motion and the death type handed to a bot; the bot and the props react in
// their own components.
//
// Costs: contact resolution is a chain of tag compares on the entered object plus at most
// one ray cast; the per-frame work is one velocity read and, in flight, one rotation write.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/callback_list.h"
#include "engine/core/world.h"
#include "engine/physics/collision.h"

namespace ql {

class Bot;
class Collider;
class MeshRenderer;
class ParticleSystem;
class RigidBody;
class TrailRenderer;

class Arrow : public Component {
 public:
  enum class Type : std::int32_t { Default = 0, Frost = 1, Explosive = 2, Combo1 = 3 };

  // Authored: effects placed on a body hit, a wall or surface hit, and a killing body hit.
  Ref<SceneObject> hitParticle;
  Ref<SceneObject> surfaceHitParticle;
  Ref<SceneObject> lastHitParticle;
  Type arrowType = Type::Default;

  // Stuck into or taken by something; while set most tags are ignored.
  bool IsArrowHooked = false;
  // Dropped out of a body it no longer touches: falling.
  bool reachedDeath = false;
  // Invoked with the object of the body part a hit touched (a balloon ties itself there).
  CallbackList<SceneObject&> OnArrowHitEventAction;

  Type ArrowType() const { return arrowType; }
  RigidBody* Body() const;
  MeshRenderer* Renderer() const;
  Collider* ArrowCollider() const;
  // The part and the bot of the last body hit of this flight, or null.
  RigidBody* HitPart() const;
  Bot* HitBot() const;
  bool ShouldCheckForDeath() const { return shouldCheckForDeath; }

  // Prepares a pooled arrow for a new flight; the bow then places it and sets its velocity.
  void Init();
  // Back to the pool of its type.
  void HandleDestroy();
  // Trail off, flight effect stopped and hidden.
  void DisableTrailIfAny();
  // The explosive arrow's blast where it is; raised 3 units when it hit a "Surface".
  void SendExplosionEvent(std::string_view tag);

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;

  static void DeclareFields(FieldList<Arrow>& f);

 private:
  void AlignWithVelocity();
  void KeepAheadAwake();
  void HandleContact(Collider& other);
  void HandlePuppetHit(Collider& part);
  void PinToWall();
  void StickInto();
  void CheckIfArrowIsInAir();
  void StopAirCheck();
  // The first hit of a ray along the arrow's forward axis (default layers), if any.
  std::optional<RaycastHit> CastForward() const;
  enum class Effect { Hit, SurfaceHit, LastHit };
  SceneObject* EffectTemplate(Effect which) const;
  void PlaceEffect(Effect which, const Vec3& position) const;

  Ref<RigidBody> rigidBody_;
  Ref<MeshRenderer> meshRenderer_;
  Ref<Collider> collider_;
  Ref<ParticleSystem> m_ParticleSystem;
  Ref<TrailRenderer> trail;
  Ref<RigidBody> hitPartRB;
  Ref<Bot> hitBot;
  double lastTriggerHitTime = 0;  // seconds of game time
  bool shouldCheckForDeath = true;
  Ref<SceneObject> ParticleSystemParent;
  Vec3 startingPosition{0};
  Quat startingRotation{1, 0, 0, 0};
  Vec3 startingScale{1};
  double nextAirCheck_ = -1;  // game time of the next CheckIfArrowIsInAir; negative: none
  std::array<std::string, 3> effectPoolKeys_;
};

template <>
struct EnumNames<Arrow::Type> {
  static constexpr std::pair<Arrow::Type, const char*> kEntries[] = {
      {Arrow::Type::Default, "Default"},
      {Arrow::Type::Frost, "Frost"},
      {Arrow::Type::Explosive, "Explosive"},
      {Arrow::Type::Combo1, "Combo1"}};
};

// "ArrowPool_" followed by the type's name: the pool the bow takes arrows of that type from.
const std::string& ArrowPoolKey(Arrow::Type type);

}  // namespace ql
