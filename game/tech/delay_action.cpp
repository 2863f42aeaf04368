/*
 * Overrides the time-out, reached by expiry or by Skip, to run a stored action between extra
 * callbacks.
 */
#include "game/tech/delay_action.h"

namespace ql::KestrelPackages::Tech {

DelayAction& DelayAction::SetAction(std::function<void()> action) {
  m_Action = std::move(action);
  return *this;
}

DelayAction& DelayAction::SetAction(CallbackList<> actions) {
  return SetAction([actions = std::move(actions)] { actions.Invoke(); });
}

// Hides the base setter so that a chain keeps the DelayAction type and SetAction can still follow.
DelayAction& DelayAction::SetDelay(float seconds) {
  Delay::SetDelay(seconds);
  return *this;
}

void DelayAction::OnTimeOut() {
  if (Finished()) return;
  StopTimer();
  OnDelayCompleted.Invoke();
  OnActionStart.Invoke();
  if (m_Action) m_Action();
  OnActionCompleted.Invoke();
  GetWorld().Destroy(Object());
}

}  // namespace ql::KestrelPackages::Tech
