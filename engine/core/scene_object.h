// SceneObject: a named node of the scene with a tag, a layer (0..31), an active flag, one
// transform and an ordered list of components. Objects are created, instantiated and
// destroyed through their World; destruction is deferred to the end of the frame.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_cast.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace ql {

class World;

class SceneObject : public Referenceable {
 public:
  SceneObject(World& world, std::string name);
  ~SceneObject() override;

  World& GetWorld() const { return world_; }
  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool HasTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer);

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  // Suspended: this object and everything below it stay active but get no per-frame hook
  // and take no part in the engine's systems until resumed (see Component). For parts of a
  // level that nothing can see or reach. A copy is never suspended by itself.
  bool SuspendedSelf() const { return suspendedSelf_; }
  bool SuspendedInHierarchy() const { return suspendedInHierarchy_; }
  void SetSuspended(bool suspended);
  bool IsTemplate() const { return isTemplate_; }
  bool IsDestroyed() const { return destroyRequested_; }
  // Destroyed, or under an ancestor that is: it goes at the end of the frame.
  bool DestroyPending() const;
  bool KeepsAcrossLoads() const { return keepAcrossLoads_; }

  // Components
  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  Component& AddComponent(std::unique_ptr<Component> component, const ComponentType& type);
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // Offers a named operation to every live component, in order; false when none knew it.
  bool SendCall(std::string_view operation, const std::vector<std::string>& arguments = {});

  template <class T>
  T* Get() const {
    for (const auto& c : components_) {
      if (c->destroyRequested_) continue;
      if (auto* t = ComponentCast<T>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetAll() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* t = ComponentCast<T>(c.get()); t && !c->destroyRequested_) out.push_back(t);
    }
    return out;
  }
  // This object first, then its descendants depth-first.
  template <class T>
  T* GetInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetAllInChildren(bool includeInactive = false) const;
  // This object first, then its ancestors.
  template <class T>
  T* GetInParents() const;

 private:
  friend class World;
  friend class Transform;
  friend class Component;

  void RefreshActive();
  void RefreshSuspended();
  template <class Fn>
  void VisitSubtree(bool includeInactive, Fn&& fn) const;

  World& world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool suspendedSelf_ = false;
  bool suspendedInHierarchy_ = false;
  bool isTemplate_ = false;
  bool destroyRequested_ = false;
  bool keepAcrossLoads_ = false;
  bool released_ = false;  // hooks done, memory goes at the end of the flush
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class Fn>
void SceneObject::VisitSubtree(bool includeInactive, Fn&& fn) const {
  if (!includeInactive && !activeInHierarchy_) return;
  if (fn(*this)) return;
  for (Transform* child : transform_.Children()) {
    child->Object().VisitSubtree(includeInactive, fn);
  }
}

template <class T>
T* SceneObject::GetInChildren(bool includeInactive) const {
  T* found = nullptr;
  VisitSubtree(includeInactive, [&](const SceneObject& o) {
    if (!found) found = o.Get<T>();
    return found != nullptr;
  });
  return found;
}

template <class T>
std::vector<T*> SceneObject::GetAllInChildren(bool includeInactive) const {
  std::vector<T*> out;
  VisitSubtree(includeInactive, [&](const SceneObject& o) {
    for (T* t : o.GetAll<T>()) out.push_back(t);
    return false;
  });
  return out;
}

template <class T>
T* SceneObject::GetInParents() const {
  for (const Transform* t = &transform_; t; t = t->Parent()) {
    if (T* found = t->Object().Get<T>()) return found;
  }
  return nullptr;
}

template <class T>
T* Component::Get() const {
  return owner_->Get<T>();
}

}  // namespace ql

#include "engine/core/type_registry.h"

namespace ql {
template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *component;
  AddComponent(std::move(component), TypeRegistry::TypeOf<T>());
  return ref;
}
}  // namespace ql
