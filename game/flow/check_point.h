// CheckPoint: a checkpoint section, a target the hero stops at (35 units, slowing from 50).
// Targeted, it opens its entry door; reached, it lights its camp fire and tells
// OnCheckPointReached once; when the checkpoint interface reports that the player left it,
// its exit door opens (the controller then drops it from its targets and the hero runs on).
#pragma once

#include "engine/core/callback_list.h"
#include "engine/core/world.h"
#include "game/flow/i_target.h"

namespace ql {

class Door;
class CampFire;
class UICheckPointController;

class CheckPoint : public Component, public ITarget {
 public:
  // Subscribers: the checkpoint interface and the special-event controller.
  static inline CallbackList<CheckPoint*> OnCheckPointReached;

  Ref<Door> m_EntryDoor;
  Ref<Door> m_ExitDoor;
  Ref<CampFire> m_Fire;

  bool IsActive() const { return isActive; }
  void SetIsActive(bool value) { isActive = value; }

  bool IsTargetable() const override { return true; }
  Vec3 Position() const override { return Object().GetTransform().Position(); }
  bool IsVisibilityCheckRequired() const override { return false; }
  Vec3 VisibilityCheckPosition() const override { return Position(); }
  float MinDistanceFromTarget() const override { return 35; }
  float StoppingDistanceFromTarget() const override { return 50; }
  bool IsStatic() const override { return false; }
  void OnTargeted() override;
  // The hero reports this on every stop within reach; only the first one counts.
  void WhileMinDistanceReached() override;
  void OnExitCheckPoint(CheckPoint* _CheckPointLeft);

  void Awake() override;
  void OnDestroy() override;

  static void DeclareFields(FieldList<CheckPoint>& f);

 private:
  bool isActive = false;
  Ref<UICheckPointController> interface_;
};

}  // namespace ql
