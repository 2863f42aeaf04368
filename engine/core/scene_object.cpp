#include "engine/core/scene_object.h"

#include <algorithm>
#include <span>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ql {

SceneObject::SceneObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() {
  // Refs to components must read empty before the components go.
  for (auto& c : components_) c->InvalidateRefs();
  InvalidateRefs();
}

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("Layer {} of \"{}\" is outside 0..31", layer, name_);
    return;
  }
  layer_ = layer;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component,
                                     const ComponentType& type) {
  Component& c = *component;
  c.owner_ = this;
  c.SetType(type);
  components_.push_back(std::move(component));
  if (activeInHierarchy_) world_.RefreshLive(c);
  return c;
}

bool SceneObject::SendCall(std::string_view operation, const std::vector<std::string>& arguments) {
  bool handled = false;
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.IsLive()) handled |= c.ReceiveCall(operation, arguments);
  }
  return handled;
}

bool SceneObject::DestroyPending() const {
  for (const Transform* t = &transform_; t; t = t->Parent()) {
    if (t->Object().destroyRequested_) return true;
  }
  return false;
}

namespace {

// Calls fn on each child of `transform` that is still its child when reached. Hooks may
// change the tree: a snapshot keeps the walk sound, and small families (every pooled
// object) snapshot on the stack, so activating one does not touch the heap.
template <class Fn>
void ForEachChildSnapshot(const Transform& transform, Fn&& fn) {
  const std::vector<Transform*>& live = transform.Children();
  constexpr std::size_t kOnStack = 16;
  Transform* onStack[kOnStack];
  std::vector<Transform*> onHeap;
  std::span<Transform* const> children;
  if (live.size() <= kOnStack) {
    std::copy(live.begin(), live.end(), onStack);
    children = {onStack, live.size()};
  } else {
    onHeap = live;
    children = onHeap;
  }
  for (Transform* child : children) {
    if (child->Parent() == &transform) fn(child->Object());
  }
}

}  // namespace

void SceneObject::RefreshActive() {
  const Transform* parent = transform_.Parent();
  const bool parentActive = parent ? parent->Object().activeInHierarchy_ : true;
  const bool active = activeSelf_ && parentActive && !isTemplate_ && !destroyRequested_;
  if (active == activeInHierarchy_) return;  // descendants depend only on this and themselves
  activeInHierarchy_ = active;
  // Hooks may add components or change the tree; indices keep the walk sound.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    world_.RefreshLive(c);
    if (!activeInHierarchy_) world_.Routines().StopAll(&c);
  }
  ForEachChildSnapshot(transform_, [](SceneObject& child) { child.RefreshActive(); });
}

void SceneObject::SetSuspended(bool suspended) {
  if (suspendedSelf_ == suspended) return;
  suspendedSelf_ = suspended;
  RefreshSuspended();
}

void SceneObject::RefreshSuspended() {
  const Transform* parent = transform_.Parent();
  const bool suspended = suspendedSelf_ || (parent && parent->Object().suspendedInHierarchy_);
  if (suspended == suspendedInHierarchy_) return;
  suspendedInHierarchy_ = suspended;
  for (std::size_t i = 0; i < components_.size(); ++i) world_.RefreshSuspended(*components_[i]);
  ForEachChildSnapshot(transform_, [](SceneObject& child) { child.RefreshSuspended(); });
}

}  // namespace ql
