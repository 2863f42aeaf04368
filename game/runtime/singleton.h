// The two singleton bases of the game.
//
// SingletonInstance<T>: one persistent T for the whole run. Instance finds the first active T
// or creates an object named after the type with a new T; a T created while another lives
// destroys its own object; the survivor is kept across scene loads.
//
// KestrelPackages::Tech::SingletonMB<T>: a scene-local manager found by lookup only; it never
// creates anything and lives and dies with its scene.
#pragma once

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ql {

template <class T>
class SingletonInstance : public Component {
 public:
  static T* Instance() {
    if (T* live = instance.Get()) return live;
    World* world = World::Current();
    if (!world) return nullptr;
    if (T* found = world->FindFirst<T>()) {
      instance = found;
      return found;
    }
    SceneObject& object = world->CreateObject(TypeRegistry::TypeOf<T>().name);
    object.AddComponent<T>();  // its Awake claims the slot
    return instance.Get();
  }
  // The live instance, or null when there is none: no lookup, nothing created.
  static T* Existing() { return instance.Get(); }

  void Awake() final {
    if (T* live = instance.Get(); live && live != static_cast<T*>(this)) {
      GetWorld().Destroy(Object());  // the newcomer loses
      return;
    }
    instance = static_cast<T*>(this);
    GetWorld().KeepAcrossLoads(Object());
    OnSingletonAwake();
  }

 protected:
  // The type's own creation steps, run only by the surviving instance.
  virtual void OnSingletonAwake() {}
  // Whether this component is the one instance (a losing copy is not, even before it goes).
  bool IsTheInstance() const { return instance.Get() == static_cast<const T*>(this); }

 private:
  static inline Ref<T> instance;
};

namespace KestrelPackages::Tech {

template <class T>
class SingletonMB : public Component {
 public:
  static T* Instance() {
    if (T* live = _instance.Get()) return live;
    World* world = World::Current();
    if (!world) return nullptr;
    const std::vector<T*> all = world->FindAll<T>();
    if (all.empty()) return nullptr;
    _instance = all.front();
    if (all.size() > 1) {
      Log::Warning("There is more than one manager of this type in this scene : {}",
                   TypeRegistry::TypeOf<T>().name);
    }
    return all.front();
  }

  static void SetActive(bool _Active) {
    if (T* manager = Instance()) manager->Object().SetActive(_Active);
  }

  void OnDestroy() override { OnDestroySpecific(); }

 protected:
  virtual void OnDestroySpecific() {}

 private:
  static inline Ref<T> _instance;
};

}  // namespace KestrelPackages::Tech
}  // namespace ql
