// PhysicsWorld: the world service that runs Bullet behind the RigidBody, Collider and
// HingeJoint components. It steps once per engine fixed step (the clock's writable fixed
// step; slow motion shortens it), after the components' FixedUpdate:
//   1. pending component changes reach Bullet; transforms moved by code are synced (only
//      those whose world version changed);
//   2. one Bullet step of exactly the fixed step;
//   3. fast movers are swept from their old to their new pose;
//   4. poses are written back for the bodies that moved;
//   5. contacts are diffed against the previous step into trigger and collision enter,
//      stay and exit callbacks, delivered to the components of both colliders' objects and
//      of the objects carrying their bodies. Exits first, then enters in the order met
//      along the step, then stays. While a fast mover's enter callback runs, the mover
//      stands where it met that collider (0.2 units into it); unless a callback stopped or
//      moved it, it goes on to its end-of-step pose afterwards.
// Suspended components (SceneObject::SetSuspended) take no part, as if disabled, except that
// a body keeps its velocities and a joint is parked with its constraint: resumed, the joint
// holds the same frames and limits as before, once it and both its bodies take part again.
// Callbacks may destroy objects, enable or disable anything, switch kinematic, trigger or
// gravity, reparent or cast rays; changes take effect before the next step. A collider
// whose object is being destroyed takes part in no further contact.
//
// Gravity is in world units: one unit is about 10 cm, so the default (0, -98.1, 0) is
// real gravity at the game's scale. An 18-unit bot falls and tumbles like a person; a
// stronger value makes knock-backs look floaty-then-snappy, a weaker one like the moon.
//
// Does not: interpolate poses between steps, or see transforms moved since the last step in
// ray casts (SyncTransforms does that on demand); bodies added or changed since are seen.
// Costs: Bullet's own step plus, per step, one version compare per body and moving
// collider, one sweep per fast mover and one pass over Bullet's contact manifolds. No
// allocation per step once the scene is steady.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collision.h"
#include "engine/physics/layers.h"

class btCollisionObject;
class btDiscreteDynamicsWorld;

namespace ql {

class Collider;
class HingeJoint;
class RigidBody;
struct PhysicsSettings;

class PhysicsWorld : public WorldService {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world's physics service, added on first use. Install it at start-up, outside any
  // service hook, to keep the order of services fixed.
  static PhysicsWorld& Of(World& world);

  Vec3 Gravity() const { return gravity_; }
  void SetGravity(const Vec3& gravity);

  // Layer collision matrix; symmetric, every pair collides by default.
  bool LayersCollide(int a, int b) const;
  void SetLayersCollide(int a, int b, bool collide);
  // Applies names, ignored pairs and gravity; reports bad entries and skips them.
  void ApplySettings(const PhysicsSettings& settings);
  // -1 when no layer has that name.
  int LayerIndex(std::string_view name) const;
  LayerMask MaskOf(std::initializer_list<std::string_view> names) const;

  // The first collider along the ray (direction need not be unit length). A zero
  // direction or a non-positive distance finds nothing. Colliders on `ignored` and below
  // it are looked through (a character probing past its own parts). Costs about the same
  // for an unlimited ray as for a short one: the walk stops at the first hit.
  std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction,
                                    float maxDistance = kUnlimited,
                                    LayerMask mask = kDefaultRaycastLayers,
                                    TriggerHits triggers = TriggerHits::Hit,
                                    const SceneObject* ignored = nullptr);
  // The object whose components get OnPointerDown/OnPointerClick for a pointer ray (the hit
  // collider's object), or null.
  SceneObject* PickObject(const Vec3& origin, const Vec3& direction, float maxDistance = kUnlimited,
                          LayerMask mask = kDefaultRaycastLayers);

  // Pushes transforms moved since the last step into the simulation now.
  void SyncTransforms();

  // Changes whenever a static collider on one of these layers (triggers only if asked) is
  // added, removed, moved or changes layer: a query answered by static scenery alone still
  // holds while this stays the same. Costs a pass over the 32 layers.
  std::uint64_t SceneryVersion(LayerMask mask, TriggerHits triggers) const;

  void OnFixedStep(World& world, float step) override;

  // For tests and tools.
  std::size_t BodyCount() const { return bodies_.size(); }
  std::size_t ContactCount() const;
  btDiscreteDynamicsWorld& Bullet();

 private:
  friend class RigidBody;
  friend class Collider;
  friend class HingeJoint;
  struct Impl;
  struct Contact;
  struct Event;
  struct SweepHit;
  struct SweepCallback;

  // Component hooks
  void AddBody(RigidBody& body);
  // Suspending keeps the body's joints, parked, to come back as they were.
  void RemoveBody(RigidBody& body, bool suspending = false);
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void AddJoint(HingeJoint& joint);
  void RemoveJoint(HingeJoint& joint);
  void MarkPending(Collider& collider);
  void MarkBodyDirty(RigidBody& body);
  void MarkJointPending(HingeJoint& joint);

  // Pending work
  void Flush();
  void Place(Collider& collider);
  void Unplace(Collider& collider, bool rebuildOwner);
  void RebuildBody(RigidBody& body);
  void MarkCollidersPending(SceneObject& object);
  void RefreshBodyFilters(RigidBody& body);
  void Teleport(RigidBody& body);
  void BuildJoint(HingeJoint& joint);
  void FreeJoint(HingeJoint& joint);
  void ParkJoint(HingeJoint& joint);
  void UnparkJoint(HingeJoint& joint);
  RigidBody* OwnerFor(const Collider& collider) const;

  // Step phases
  void SyncAll();
  void UpdateFollowers();
  void Sweep();
  void WriteBack();
  void GatherContacts();
  void AddFound(Contact& contact);
  void Deliver();
  void DeliverOne(const Contact& contact, int kind, int sides);
  void EndContactsOf(Collider& collider);
  void PlaceMover(const Contact& contact);
  void ReleaseMovers();
  void SceneryChanged(const Collider& collider, int layer);
  // Marks each kinematic body with a dynamic neighbour as touched at step `at`.
  void NoteKinematicTouches(std::uint32_t at);
  void WakeTouching(btCollisionObject& object);
  void WakeAround(btCollisionObject& object);

  bool AliveThisStep(Collider& collider) const;
  bool ShouldPair(const btCollisionObject& a, const btCollisionObject& b) const;
  Collider* ColliderAt(const btCollisionObject& object, int childIndex) const;
  void SortBodies();

  std::unique_ptr<Impl> impl_;
  Vec3 gravity_{0, -98.1f, 0};
  std::array<LayerMask, kLayerCount> matrix_;
  std::array<std::string, kLayerCount> layerNames_;
  std::vector<RigidBody*> bodies_;
  std::vector<Collider*> statics_;    // static colliders, checked for moves each step
  std::vector<Collider*> followers_;  // trigger colliders riding on a body
  std::vector<Collider*> moving_;     // children of a body on another object
  std::vector<Collider*> pendingColliders_;
  std::vector<RigidBody*> dirtyBodies_;
  std::vector<HingeJoint*> pendingJoints_;
  // Joints made while the body they connect was suspended (HingeJoint::waiting_).
  std::vector<HingeJoint*> waitingJoints_;
  std::vector<Contact> contacts_;  // in contact after the last step, sorted by key
  std::vector<Contact> found_;
  std::vector<Contact> exits_;
  std::vector<Event> events_;
  std::vector<std::uint32_t> enters_;
  std::vector<SweepHit> sweepHits_;
  std::vector<RigidBody*> placedMovers_;
  std::vector<Collider*> scratchColliders_;
  std::uint64_t nextColliderId_ = 0;
  std::array<std::uint64_t, kLayerCount> solidScenery_{};  // changes per layer
  std::array<std::uint64_t, kLayerCount> triggerScenery_{};
  std::uint32_t stepCount_ = 0;
  float lastStep_ = 0.02f;
  int delivering_ = 0;
  bool pending_ = false;
  bool bodiesUnsorted_ = false;
  bool sleptSinceStep_ = false;  // RigidBody::Sleep was called since the last step
};

}  // namespace ql
