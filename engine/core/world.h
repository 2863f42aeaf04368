// World: every scene object of the running game, the frame loop, the clock, routines and
// timed calls, scenes by build index and the engine services (physics, rendering, audio...).
//
// One frame (Step): services' frame begin (input), pending Starts, fixed steps while the
// accumulator allows (FixedUpdate, services' fixed step = physics and contacts, routines
// waiting for the step), pending Starts, Update, routines, timed calls, services' after
// update (tweens), LateUpdate, end of frame (destruction, then a requested scene load),
// services' render. Suspended objects (SceneObject::SetSuspended) are in none of the
// per-frame lists; their Starts, routines and timed calls still run. Lists walked while
// hooks run tolerate any change to themselves: new entries wait for the next walk, removed
// ones are skipped and compacted afterwards.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene_object.h"

namespace ql {

// An engine service driven by the frame loop. Every hook is optional.
class WorldService {
 public:
  virtual ~WorldService() = default;
  virtual void OnFrameBegin(World&) {}
  virtual void OnFixedStep(World&, float /*step*/) {}
  virtual void OnAfterUpdate(World&) {}
  virtual void OnEndOfFrame(World&) {}
  virtual void OnRender(World&) {}
  // The scene is about to be replaced; objects are still alive.
  virtual void OnSceneUnloading(World&) {}
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world the program runs (the last one constructed and still alive).
  static World* Current();

  // ---- objects ----
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  // Deep copy of an object tree with every component and declared field; references inside
  // the tree point into the copy. The copy keeps the original's name.
  SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  SceneObject& Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                           SceneObject* parent = nullptr);
  // Destroys at the end of this frame (or after delay seconds of game time).
  void Destroy(SceneObject& object, float delay = 0);
  void Destroy(Component& component);
  // Keeps a root object (and its subtree) alive across scene loads.
  void KeepAcrossLoads(SceneObject& object);

  // Copies several trees at once: references between them point into the copies, and every
  // copy is complete before the first Awake runs (scene loading needs both).
  std::vector<SceneObject*> InstantiateAll(const std::vector<const SceneObject*>& originals);

  // Template objects: never active, never updated, only copied. Owned by the world.
  SceneObject& CreateTemplateObject(std::string name, SceneObject* parent = nullptr);
  // A template copy of a tree (live or template), under a template parent or as a root.
  SceneObject& CopyAsTemplate(const SceneObject& original, SceneObject* parent = nullptr);
  // Frees a template tree at once (templates have no hooks to run).
  void DestroyTemplate(SceneObject& root);

  // ---- lookups (templates never match; inactive objects only when asked) ----
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
  SceneObject* FindByName(std::string_view name, bool includeInactive = false) const;
  template <class T>
  T* FindFirst(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) const;
  // Root objects in creation order.
  std::vector<SceneObject*> Roots() const;
  std::size_t ObjectCount() const;

  // ---- time ----
  Clock& Time() { return clock_; }
  const Clock& Time() const { return clock_; }
  Random& Rng() { return random_; }

  // ---- scenes ----
  using SceneBuilder = std::function<void(World&, int buildIndex)>;
  void SetSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
  // Replaces every object not kept across loads at the end of this frame.
  void LoadScene(int buildIndex);
  // Loads at once; for start-up and tests (not from inside a hook).
  void LoadSceneNow(int buildIndex);
  int ActiveScene() const { return activeScene_; }
  // Raised after a scene's objects were created (Awake and OnEnable done), with its index.
  CallbackList<int> sceneLoaded;

  // ---- frame loop ----
  // Runs one frame of realDelta seconds (clamped to the clock's maximum delta).
  void Step(float realDelta);
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  // Frames per second the windowed driver aims for; the display's rate is what it reports.
  int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  int DisplayRefreshRate() const { return displayRefreshRate_; }
  void SetDisplayRefreshRate(int hz) { displayRefreshRate_ = hz > 0 ? hz : 60; }

  // ---- services ----
  template <class S>
  S& AddService(std::unique_ptr<S> service) {
    S& ref = *service;
    services_.push_back({typeid(S), std::move(service)});
    return ref;
  }
  template <class S>
  S* Service() const {
    // Called many times a frame: the type's own name pointer answers without a string
    // compare; the full type compare and the cast only run for a service found by a base.
    const std::type_info& wanted = typeid(S);
    for (const auto& entry : services_) {
      if (entry.type.name() == wanted.name()) return static_cast<S*>(entry.service.get());
    }
    for (const auto& entry : services_) {
      if (entry.type == wanted) return static_cast<S*>(entry.service.get());
    }
    for (const auto& entry : services_) {
      if (auto* s = dynamic_cast<S*>(entry.service.get())) return s;
    }
    return nullptr;
  }

  // ---- routines and timed calls (components use their own wrappers) ----
  RoutineScheduler& Routines() { return routines_; }
  std::uint64_t CallAfter(Component* owner, float delay, float period, std::function<void()> call,
                          bool realTime);
  void CancelCall(std::uint64_t id);
  void CancelCalls(const Component* owner);

 private:
  friend class SceneObject;
  friend class Component;
  friend class Transform;

  struct TimedCall {
    std::uint64_t id;
    Component* owner;
    double due;
    float period;  // 0: once
    bool realTime;
    bool cancelled;
    std::function<void()> call;
  };
  struct ServiceEntry {
    std::type_index type;
    std::unique_ptr<WorldService> service;
  };
  enum Phase { kUpdate, kLateUpdate, kFixedUpdate, kPhaseCount };
  struct PhaseList {
    std::vector<Component*> items;
    int walking = 0;
    bool hasHoles = false;
  };

  // Lifecycle plumbing
  void MakeLive(Component& c);
  void MakeNotLive(Component& c);
  void RefreshLive(Component& c);
  void RefreshSuspended(Component& c);
  void Register(Component& c);
  void Unregister(Component& c);
  int& SlotOf(Component& c, Phase phase);
  void RunPhase(Phase phase);
  void CompactPhase(Phase phase);
  void RunPendingStarts();
  void RunTimedCalls();
  void FlushDestroyed();
  void DestroyNow(SceneObject& object);
  void DestroyComponentNow(Component& c);
  void ReleaseObject(SceneObject& object);
  void EraseReleased();
  void UnloadScene();
  using CopyList = std::vector<std::pair<Component*, const Component*>>;
  SceneObject& CopyTree(const SceneObject& original, SceneObject* parent, bool asTemplate,
                        RefRemap& remap, CopyList& copies);
  static void CopyFields(const CopyList& copies, const RefRemap& remap);
  // A complete copy of one tree (fields set, references remapped), not yet woken.
  SceneObject& Copy(const SceneObject& original, SceneObject* parent, bool asTemplate);
  template <class Fn>
  void ForEachLiveObject(bool includeInactive, Fn&& fn) const;

  Clock clock_;
  Random random_;
  RoutineScheduler routines_{clock_};
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<std::unique_ptr<SceneObject>> templates_;
  PhaseList phases_[kPhaseCount];
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<SceneObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::deque<TimedCall> timedCalls_;
  int timedCallWalk_ = 0;
  std::uint64_t nextCallId_ = 0;
  std::vector<ServiceEntry> services_;
  SceneBuilder sceneBuilder_;
  int activeScene_ = -1;
  int pendingScene_ = -1;
  bool paused_ = false;
  int targetFrameRate_ = 60;
  int displayRefreshRate_ = 60;
  bool hasReleased_ = false;
  bool inStep_ = false;
  World* previousCurrent_ = nullptr;
};

template <class Fn>
void World::ForEachLiveObject(bool includeInactive, Fn&& fn) const {
  for (const auto& object : objects_) {
    if (object->destroyRequested_) continue;
    if (!includeInactive && !object->activeInHierarchy_) continue;
    if (fn(*object)) return;
  }
}

template <class T>
T* World::FindFirst(bool includeInactive) const {
  T* found = nullptr;
  ForEachLiveObject(includeInactive, [&](SceneObject& o) {
    for (const auto& c : o.components_) {
      if (c->destroyRequested_) continue;
      if ((found = ComponentCast<T>(c.get()))) return true;
    }
    return false;
  });
  return found;
}

template <class T>
std::vector<T*> World::FindAll(bool includeInactive) const {
  std::vector<T*> out;
  ForEachLiveObject(includeInactive, [&](SceneObject& o) {
    for (const auto& c : o.components_) {
      if (c->destroyRequested_) continue;
      if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    }
    return false;
  });
  return out;
}

}  // namespace ql
