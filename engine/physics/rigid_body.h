// RigidBody: makes its scene object a simulated body. Every enabled collider on the object
// and on descendants that carry no body of their own forms the body's shape (one compound);
// nested bodies (ragdoll bones under each other) are separate bodies that each write their
// own world pose.
//
// Guarantees: the transform is the truth whenever code moves it: a dynamic body is teleported
// there (velocity kept), a kinematic one is swept there over the next step so it pushes what
// it meets. Forces, velocity changes and mode switches wake a sleeping body, so it reacts in
// the very next step. The body's pose is written back to the transform after each step, only
// for bodies that moved. A kinematic body that code has not moved for two steps, and that
// has no dynamic body near it, sleeps: it costs the simulation nothing, yet still stops what
// meets it and is found by queries, until code moves it again.
// Does not: scale bodies continuously (a scale change rebuilds the shapes), treat a kinematic
// body's transform as anything but its target, or simulate without a PhysicsWorld service
// (the first body or collider installs one).
// Costs: per step, one version compare for a body that rests; a pose write for one that moves.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"

class btRigidBody;
class btCompoundShape;

namespace ql {

class Collider;
class HingeJoint;
class PhysicsWorld;

// How AddForce reads its vector:
//   Force          mass-dependent, spread over the next step      (dv = F / m * step)
//   Acceleration   mass-independent, spread over the next step    (dv = a * step)
//   Impulse        mass-dependent, at once                        (dv = J / m)
//   VelocityChange mass-independent, at once                      (dv = v)
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

template <>
struct EnumNames<ForceMode> {
  static constexpr std::pair<ForceMode, const char*> kEntries[] = {{ForceMode::Force, "Force"},
                                                                   {ForceMode::Acceleration, "Acceleration"},
                                                                   {ForceMode::Impulse, "Impulse"},
                                                                   {ForceMode::VelocityChange, "VelocityChange"}};
};

class RigidBody : public Component {
 public:
  RigidBody();
  ~RigidBody() override;

  static void DeclareFields(FieldList<RigidBody>& f);

  float Mass() const { return mass_; }
  void SetMass(float mass);
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool useGravity);
  bool IsKinematic() const { return kinematic_; }
  void SetKinematic(bool kinematic);
  // Velocity decays as exp(-drag * t); angular drag likewise for the spin.
  float Drag() const { return drag_; }
  void SetDrag(float drag);
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  // Fast movers (arrows) are swept along their path every step: nothing they pass through
  // within a step is missed, and what they meet is reported in the order met.
  bool IsFastMover() const { return fastMover_; }
  void SetFastMover(bool fastMover);

  // World-space linear velocity (units/s) of the centre of mass, and spin (radians/s).
  Vec3 Velocity() const;
  void SetVelocity(const Vec3& velocity);
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(const Vec3& velocity);

  // The object's world pose as the simulation has it; setting teleports body and transform.
  Vec3 Position() const;
  Quat Rotation() const;
  void SetPosition(const Vec3& position);
  void SetRotation(const Quat& rotation);

  // Ignored by kinematic bodies.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;
  void WakeUp();
  // A dynamic body stops where it is (its velocity cleared) and sleeps until something wakes
  // it: a touch by an awake body, a force, a velocity or a move by code. Ignored by kinematic
  // bodies and bodies not simulated.
  void Sleep();

  // The colliders that make up this body now (own and descendants').
  const std::vector<Collider*>& Colliders() const { return colliders_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnSuspend() override;
  void OnResume() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend class HingeJoint;

  bool Simulated() const { return rb_ != nullptr && inWorld_; }
  void ApplyMassAndMode();

  // Authored
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool kinematic_ = false;
  bool fastMover_ = false;

  // Held while the body is not simulated; handed over when it is.
  Vec3 velocity_{0};
  Vec3 angularVelocity_{0};

  // Simulation state, owned and driven by PhysicsWorld.
  PhysicsWorld* physics_ = nullptr;
  std::unique_ptr<btRigidBody> rb_;
  std::unique_ptr<btCompoundShape> compound_;
  std::vector<Collider*> colliders_;  // every collider placed on this body
  std::vector<Collider*> children_;   // solid colliders, in shape child order
  std::vector<HingeJoint*> joints_;
  // The body frame (centre of mass, principal axes) in the object's unscaled frame.
  Vec3 massOffsetPosition_{0};
  Quat massOffsetRotation_{1, 0, 0, 0};
  // Pose at the start of the step, for the fast-mover sweep.
  Vec3 sweepStartPosition_{0};
  Quat sweepStartRotation_{1, 0, 0, 0};
  Vec3 inertia_{1};
  Vec3 syncedScale_{1};
  Vec3 preStepVelocity_{0};
  const void* syncedParent_ = nullptr;
  unsigned syncedVersion_ = 0;
  int syncedLayer_ = -1;
  int depth_ = 0;
  int listIndex_ = -1;
  int stillSteps_ = 0;  // kinematic: steps since code last moved it
  bool heldAsleep_ = false;  // dynamic: put to sleep by Sleep() and not woken since
  std::uint32_t movedAt_ = 0;  // the step code last moved it
  std::uint32_t touchedDynamicAt_ = 0;  // kinematic: the step it last had a dynamic neighbour
  bool inWorld_ = false;
  bool shapeDirty_ = false;
  int dirtySlot_ = -1;  // in the world's dirty list, so that leaving it needs no search
  bool modeDirty_ = false;
  bool placedForContact_ = false;
  unsigned placedVersion_ = 0;
};

}  // namespace ql
