// DelayAction: a Delay that runs an action when it times out, between its own start and
// completed callbacks: OnDelayCompleted, OnActionStart, the action, OnActionCompleted, each
// only if set, then its object is destroyed. Cancelling runs none of them.
#pragma once

#include <functional>

#include "game/tech/delay.h"

namespace ql::KestrelPackages::Tech {

class DelayAction : public Delay {
 public:
  CallbackList<> OnActionStart;
  CallbackList<> OnActionCompleted;

  DelayAction& SetAction(std::function<void()> action);
  // A multicast list is wrapped into a single action that invokes it.
  DelayAction& SetAction(CallbackList<> actions);
  DelayAction& SetDelay(float seconds);

  static void DeclareFields(FieldList<DelayAction>& f) { f.Inherit<Delay>(); }

 protected:
  void OnTimeOut() override;

 private:
  std::function<void()> m_Action;
};

}  // namespace ql::KestrelPackages::Tech
