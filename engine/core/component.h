// Component: behaviour attached to a scene object. The world calls the lifecycle hooks in a
// fixed order: Awake once when the object is first active, OnEnable/OnDisable whenever the
// component becomes live (object active in the hierarchy and component enabled) or stops
// being live, Start once before the first Update (on the next frame), then Update,
// LateUpdate and FixedUpdate while live, and OnDestroy when it is destroyed (at the end of
// the frame). Only the per-frame hooks a type overrides are ever called.
//
// Suspension (SceneObject::SetSuspended) is a pause, not a disable: a live component of a
// suspended object stays live (subscriptions, routines and timed calls go on, Start still
// runs), but gets no per-frame hook; OnSuspend and OnResume tell it when that begins and
// ends, so that engine components can leave their systems (a body leaves the simulation).
// A component that goes live while suspended gets OnEnable, and OnResume once resumed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace ql {

class SceneObject;
class Transform;
class World;
class Collider;
struct Collision;
struct ComponentType;

class Component : public Referenceable {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& Object() const { return *owner_; }
  Transform& GetTransform() const;
  World& GetWorld() const;
  const ComponentType& Type() const { return *type_; }
  // The registry number of this component's own (most derived) type, or -1 when the type it
  // was added with is not its own; ComponentCast keys its table on it.
  int ExactTypeIndex() const { return exactTypeIndex_; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and not destroyed.
  bool IsLive() const { return live_; }
  bool IsDestroyed() const { return destroyRequested_; }
  // On an object suspended in the hierarchy (see above).
  bool IsSuspended() const;
  // Live and not suspended: what takes part in the engine's systems.
  bool IsRunning() const { return live_ && !IsSuspended(); }

  // Lifecycle hooks
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDestroy() {}
  // A live component's object became suspended in the hierarchy, or stopped being so.
  virtual void OnSuspend() {}
  virtual void OnResume() {}
  virtual void OnApplicationPause(bool /*paused*/) {}

  // Contacts; the physics module fills them in.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  // Pointer pressed on, or pressed and released over, this object's collider.
  virtual void OnPointerDown() {}
  virtual void OnPointerClick() {}

  // A named operation sent by data (event bindings, animation events, buttons). Returns
  // whether this component knows the operation.
  virtual bool ReceiveCall(std::string_view /*operation*/, const std::vector<std::string>& /*arguments*/) {
    return false;
  }

  // Routines owned by this component: stopped when it is destroyed or its object leaves the
  // hierarchy's active part. Starting runs the routine up to its first wait.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Timed calls owned by this component: run in game time (or real time), until cancelled
  // or the component is destroyed. A repeating call may cancel itself.
  using TimedCallId = std::uint64_t;
  TimedCallId CallAfter(float delay, std::function<void()> call, bool realTime = false);
  TimedCallId CallEvery(float delay, float period, std::function<void()> call,
                        bool realTime = false);
  void CancelCall(TimedCallId id);
  void CancelAllCalls();

  // Lookups on the owning object
  template <class T>
  T* Get() const;

 private:
  friend class World;
  friend class SceneObject;
  friend class RoutineScheduler;

  // Set when the component joins its object.
  void SetType(const ComponentType& type);

  SceneObject* owner_ = nullptr;
  const ComponentType* type_ = nullptr;
  int exactTypeIndex_ = -1;
  bool enabled_ = true;
  bool awakened_ = false;
  bool started_ = false;
  bool live_ = false;
  bool startQueued_ = false;
  bool destroyRequested_ = false;
  // Slots in the world's per-phase lists, -1 when absent.
  int updateSlot_ = -1;
  int lateUpdateSlot_ = -1;
  int fixedUpdateSlot_ = -1;
  int routineCount_ = 0;
};

}  // namespace ql
