/*
 * Builds delayers on fresh scene objects through one shared template and hands them back
 * unstarted, so the caller can configure them before Begin.
 */
#include "game/tech/delay_manager.h"

#include "engine/core/log.h"

namespace ql::KestrelPackages::Tech {

namespace {

// The world's object holds the delayer, and the returned pointer owns nothing. Don't keep it past
// a time-out, skip or cancel, since each destroys that object.
template <class T>
T* MakeDelayer(float delay) {
  World* world = World::Current();
  if (!world) {
    Log::Error("A delayer needs a running world");
    return nullptr;
  }
  T& delayer = world->CreateObject("Delayer : Pending").AddComponent<T>();
  delayer.SetDelay(delay);
  return &delayer;
}

}  // namespace

DelayAction* DelayManager::CreateDelayer(std::function<void()> action, float delay) {
  DelayAction* delayer = MakeDelayer<DelayAction>(delay);
  if (delayer) delayer->SetAction(std::move(action));
  return delayer;
}

Delay* DelayManager::CreateDelayer(float delay) {
  return MakeDelayer<Delay>(delay);
}

DelayAction* ExtendedAction::Delay(std::function<void()> action, float delay) {
  return DelayManager::CreateDelayer(std::move(action), delay);
}

}  // namespace ql::KestrelPackages::Tech
