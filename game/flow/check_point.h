// Checkpoints and the finish line as targets, and the checkpoint interface singleton's
// notification that the player left a checkpoint.
#pragma once

#include "engine/core/callback_list.h"
#include "engine/core/world.h"
#include "game/flow/i_target.h"
#include "game/runtime/singleton.h"

namespace ql {

class CheckPoint;

class UICheckPointController : public KestrelPackages::Tech::SingletonMB<UICheckPointController> {
 public:
  CallbackList<CheckPoint*> OnExitCheckPoint;
};

class CheckPoint : public Component, public ITarget {
 public:
  bool IsTargetable() const override { return true; }
  Vec3 Position() const override { return Object().GetTransform().Position(); }
  bool IsVisibilityCheckRequired() const override { return false; }
  Vec3 VisibilityCheckPosition() const override { return Position(); }
  float MinDistanceFromTarget() const override { return 35; }
  float StoppingDistanceFromTarget() const override { return 50; }
  bool IsStatic() const override { return false; }
  void OnTargeted() override {}
  void WhileMinDistanceReached() override {}
};

class FinishLine : public Component, public ITarget {
 public:
  bool isTargetable = true;
  Ref<SceneObject> door;
  Ref<SceneObject> portal;

  bool IsTargetable() const override { return isTargetable; }
  Vec3 Position() const override { return PointOf(door); }
  bool IsVisibilityCheckRequired() const override { return false; }
  Vec3 VisibilityCheckPosition() const override { return PointOf(portal); }
  float MinDistanceFromTarget() const override { return 30; }
  float StoppingDistanceFromTarget() const override { return 60; }
  bool IsStatic() const override { return true; }
  void OnTargeted() override { isTargetable = false; }
  void WhileMinDistanceReached() override {}

  static void DeclareFields(FieldList<FinishLine>& f) {
    f.Add("door", &FinishLine::door).Add("portal", &FinishLine::portal);
  }

 private:
  Vec3 PointOf(const Ref<SceneObject>& part) const {
    const SceneObject* o = part.Get();
    return o ? o->GetTransform().Position() : Object().GetTransform().Position();
  }
};

}  // namespace ql
