// Transform: an object's place in the hierarchy. Holds local position, rotation and scale,
// the ordered child list and a cached world matrix that is rebuilt lazily after a change
// above it. World-space reads cost a walk up the dirty part of the chain; writes mark the
// subtree dirty (stopping where it already is).
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace ql {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Object() const { return owner_; }

  // Hierarchy
  Transform* Parent() const { return parent_; }
  // Reparents; keepWorldPose keeps the world position, rotation and (approximately) scale.
  void SetParent(Transform* parent, bool keepWorldPose = true);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* Child(int index) const;
  const std::vector<Transform*>& Children() const { return children_; }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  Transform* Root();
  bool IsChildOf(const Transform& ancestor) const;
  // Finds a descendant by a '/'-separated path of names ("Body/Hips").
  Transform* Find(std::string_view path) const;
  // Depth-first search for a descendant (not this) with the given name.
  Transform* FindDeep(std::string_view name) const;

  // Local pose
  const Vec3& LocalPosition() const { return localPosition_; }
  const Quat& LocalRotation() const { return localRotation_; }
  const Vec3& LocalScale() const { return localScale_; }
  Vec3 LocalEulerAngles() const { return QuatToEuler(localRotation_); }
  void SetLocalPosition(const Vec3& position);
  void SetLocalRotation(const Quat& rotation);
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }
  void SetLocalScale(const Vec3& scale);
  void SetLocalPose(const Vec3& position, const Quat& rotation);

  // World pose
  Vec3 Position() const;
  Quat Rotation() const;
  Vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
  Vec3 LossyScale() const;
  void SetPosition(const Vec3& position);
  void SetRotation(const Quat& rotation);
  void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
  void SetPositionAndRotation(const Vec3& position, const Quat& rotation);

  Vec3 Forward() const { return Rotation() * kForward; }
  Vec3 Right() const { return Rotation() * kRight; }
  Vec3 Up() const { return Rotation() * kUp; }
  void Translate(const Vec3& worldOffset) { SetPosition(Position() + worldOffset); }
  void Rotate(const Vec3& localEulerDegrees) {
    SetLocalRotation(localRotation_ * EulerToQuat(localEulerDegrees));
  }
  void LookAt(const Vec3& worldPoint, const Vec3& up = kUp);

  const Mat4& LocalToWorld() const;
  Mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
  Vec3 TransformPoint(const Vec3& local) const { return Vec3(LocalToWorld() * Vec4(local, 1)); }
  Vec3 InverseTransformPoint(const Vec3& world) const {
    return Vec3(WorldToLocal() * Vec4(world, 1));
  }
  Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const {
    return glm::inverse(Rotation()) * world;
  }

  // Bumped on every change of this transform's world pose; lets caches (physics, renderers)
  // see whether they must resync without comparing matrices.
  unsigned WorldVersion() const;

 private:
  friend class World;
  friend class SceneObject;
  void MarkDirty();
  void Detach();
  void Attach(Transform* parent, int index);

  SceneObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  mutable Mat4 localToWorld_{1};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable bool dirty_ = true;
  mutable unsigned version_ = 0;
};

}  // namespace ql
