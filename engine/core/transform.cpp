/*
 * Keeps parent and child links in step and turns local poses into world poses on demand. Setters
 * store local values and mark the subtree dirty, and world setters first convert through the
 * parent's inverse. World reads go through LocalToWorld, which rebuilds the dirty ancestors before
 * the node itself, so a clean node never has a dirty ancestor. Reparenting also makes the owning
 * object recompute its suspended and active state.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace ql {

Transform* Transform::Child(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  // IsChildOf walks up from the new parent; a cycle would make the upward and downward walks
  // endless.
  if (parent && (parent == this || parent->IsChildOf(*this))) {
    Log::Error("Cannot parent \"{}\" under its own descendant \"{}\"", owner_.Name(),
               parent->owner_.Name());
    return;
  }
  // The world pose must be read before Detach, while the old parent still contributes to it.
  const Vec3 position = Position();
  const Quat rotation = Rotation();
  const Vec3 scale = LossyScale();
  Detach();
  Attach(parent, parent ? parent->ChildCount() : 0);
  if (keepWorldPose) {
    if (parent_) {
      localPosition_ = parent_->InverseTransformPoint(position);
      localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * rotation);
      const Vec3 parentScale = parent_->LossyScale();
      // Divides out the parent's scale per axis: world 3 under a parent of 2 stores 1.5. A zero
      // parent axis keeps the world value instead of dividing by zero.
      for (int i = 0; i < 3; ++i)
        localScale_[i] = parentScale[i] != 0 ? scale[i] / parentScale[i] : scale[i];
    } else {
      localPosition_ = position;
      localRotation_ = rotation;
      localScale_ = scale;
    }
  }
  MarkDirty();
  // Suspension is settled first, so hooks run by RefreshActive already see the new suspended
  // state.
  owner_.RefreshSuspended();
  owner_.RefreshActive();
}

int Transform::SiblingIndex() const {
  if (!parent_) return 0;
  auto& siblings = parent_->children_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  // The index counts positions after removal: in [A, B, C], moving A to 1 gives [B, A, C].
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  // ChildCount is one past the end once this node is taken out; the clamp in SetSiblingIndex
  // brings it back.
  if (parent_) SetSiblingIndex(parent_->ChildCount());
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &ancestor) return true;
  }
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty() && current) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    // The first child with the name wins and there is no backtracking, so a later sibling of the
    // same name is never tried.
    for (Transform* child : current->children_) {
      if (child->owner_.Name() == name) {
        next = child;
        break;
      }
    }
    current = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  // An empty path never leaves this node and gives null, not the node itself.
  return const_cast<Transform*>(current == this ? nullptr : current);
}

Transform* Transform::FindDeep(std::string_view name) const {
  for (Transform* child : children_) {
    if (child->owner_.Name() == name) return child;
    // A child's whole subtree is searched before its next sibling.
    if (Transform* found = child->FindDeep(name)) return found;
  }
  return nullptr;
}

void Transform::SetLocalPosition(const Vec3& position) {
  localPosition_ = position;
  MarkDirty();
}

void Transform::SetLocalRotation(const Quat& rotation) {
  localRotation_ = glm::normalize(rotation);
  MarkDirty();
}

void Transform::SetLocalScale(const Vec3& scale) {
  localScale_ = scale;
  MarkDirty();
}

void Transform::SetLocalPose(const Vec3& position, const Quat& rotation) {
  localPosition_ = position;
  localRotation_ = glm::normalize(rotation);
  MarkDirty();
}

Vec3 Transform::Position() const {
  return Vec3(LocalToWorld()[3]);
}

Quat Transform::Rotation() const {
  // Called for its side effect: it refreshes worldRotation_ when dirty.
  LocalToWorld();
  return worldRotation_;
}

Vec3 Transform::LossyScale() const {
  const Mat4& m = LocalToWorld();
  // Column lengths are never negative, so a local scale of -2 reads as 2.
  return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

void Transform::SetPosition(const Vec3& position) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(const Quat& rotation) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(const Vec3& position, const Quat& rotation) {
  if (parent_) {
    localPosition_ = parent_->InverseTransformPoint(position);
    localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * rotation);
  } else {
    localPosition_ = position;
    localRotation_ = glm::normalize(rotation);
  }
  MarkDirty();
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& up) {
  const Vec3 direction = worldPoint - Position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
  if (glm::dot(direction, direction) < 1e-12f) return;
  SetRotation(LookRotation(direction, up));
}

const Mat4& Transform::LocalToWorld() const {
  if (dirty_) {
    Mat4 local = glm::mat4_cast(localRotation_);
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = Vec4(localPosition_, 1);
    if (parent_) {
      localToWorld_ = parent_->LocalToWorld() * local;
      // Reading the parent's field directly is sound because the line above has just refreshed it.
      // Rotation is kept apart from the matrix, whose columns also carry scale.
      worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
    } else {
      localToWorld_ = local;
      worldRotation_ = localRotation_;
    }
    dirty_ = false;
  }
  return localToWorld_;
}

unsigned Transform::WorldVersion() const {
  // Cleaning first matters: MarkDirty skips dirty nodes, so without this read a later change would
  // not raise the version.
  LocalToWorld();
  return version_;
}

void Transform::MarkDirty() {
  // A dirty node's descendants are dirty too, so the walk can stop there.
  if (dirty_) return;
  dirty_ = true;
  ++version_;
  for (Transform* child : children_) child->MarkDirty();
}

void Transform::Detach() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  parent_ = nullptr;
  MarkDirty();
}

// Expects a node already detached, since it does not remove it from an earlier parent's list. A
// null parent makes it a root.
void Transform::Attach(Transform* parent, int index) {
  parent_ = parent;
  if (parent_) {
    auto& siblings = parent_->children_;
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
  }
  MarkDirty();
}

}  // namespace ql
