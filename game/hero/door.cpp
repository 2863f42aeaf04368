/*
 * Swings both leaves open together, once, either directly or through an operation called by name.
 */
#include "game/hero/door.h"

#include "engine/tween/tween_system.h"

namespace ql {

void Door::Open() {
  SceneObject* left = m_LeftDoor.Get();
  SceneObject* right = m_RightDoor.Get();
  // A missing leaf returns before opened_ is set, so a later call can still open the door.
  if (!left || !right || opened_) return;
  opened_ = true;
  const Quat leftOpen = EulerToQuat({0, -90, 0});
  const Quat rightOpen = EulerToQuat({0, 90, 0});
  if (TweenSystem* tweens = GetWorld().Service<TweenSystem>()) {
    tweens->RotateLocal(left->GetTransform(), leftOpen, kOpenSeconds);
    tweens->RotateLocal(right->GetTransform(), rightOpen, kOpenSeconds);
  } else {
    // Without tweens the leaves jump straight to their open angles.
    left->GetTransform().SetLocalRotation(leftOpen);
    right->GetTransform().SetLocalRotation(rightOpen);
  }
}

bool Door::ReceiveCall(std::string_view operation, const std::vector<std::string>&) {
  if (operation != "Open") return false;
  Open();
  return true;
}

}  // namespace ql
