/*
 * Ties two doors and a fire to the hero's approach and to the interface's exit event. Targeting
 * opens the way in, the first arrival lights the fire and is announced, and the exit event opens
 * the way out.
 */
#include "game/flow/check_point.h"

#include "game/flow/ui_check_point_controller.h"
#include "game/hero/camp_fire.h"
#include "game/hero/door.h"

namespace ql {

void CheckPoint::DeclareFields(FieldList<CheckPoint>& f) {
  f.Add("m_EntryDoor", &CheckPoint::m_EntryDoor)
      .Add("m_ExitDoor", &CheckPoint::m_ExitDoor)
      .Add("m_Fire", &CheckPoint::m_Fire);
}

void CheckPoint::Awake() {
  if (UICheckPointController* ui = UICheckPointController::Instance()) {
    ui->OnExitCheckPoint.Add(this, &CheckPoint::OnExitCheckPoint);
    // Remembered so that OnDestroy unsubscribes from the same object, and only while it still
    // exists.
    interface_ = ui;
  }
}

void CheckPoint::OnDestroy() {
  if (UICheckPointController* ui = interface_.Get())
    ui->OnExitCheckPoint.Remove(this, &CheckPoint::OnExitCheckPoint);
}

void CheckPoint::OnTargeted() {
  if (Door* door = m_EntryDoor.Get()) door->Open();
}

void CheckPoint::WhileMinDistanceReached() {
  if (isActive) return;
  // Set before the announcement, so a further report of arrival cannot announce it twice.
  isActive = true;
  if (CampFire* fire = m_Fire.Get()) fire->Activate(true);
  OnCheckPointReached.Invoke(this);
}

void CheckPoint::OnExitCheckPoint(CheckPoint* _CheckPointLeft) {
  // Each checkpoint listens to the same event, so those not left must ignore it.
  if (_CheckPointLeft != this) return;
  if (Door* door = m_ExitDoor.Get()) door->Open();
}

}  // namespace ql
