/*
 * Passes a component's requests on to the object that owns it and, through that object, to its
 * world, which runs the routines and timed calls. Enabling and the routine methods also cope with
 * a component that has no owner yet; the lookups and timed calls dereference the owner and so need
 * the component to have joined an object.
 */
#include "engine/core/component.h"

#include <typeindex>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace ql {

Component::~Component() = default;

// Runs on the fully built component: inside a base constructor typeid(*this) would name the base
// instead of the most derived type.
void Component::SetType(const ComponentType& type) {
  type_ = &type;
  // Equal type_info objects compare by address, so this costs no name compare when right.
  exactTypeIndex_ = std::type_index(typeid(*this)) == type.type ? type.index : -1;
}

Transform& Component::GetTransform() const {
  return owner_->GetTransform();
}
World& Component::GetWorld() const {
  return owner_->GetWorld();
}
bool Component::IsSuspended() const {
  return owner_->SuspendedInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already changed when the world looks at it. Without an owner it is only stored.
  if (owner_) owner_->GetWorld().RefreshLive(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!owner_ || !owner_->ActiveInHierarchy() || destroyRequested_) {
    Log::Warning("Routine not started: \"{}\" is inactive",
                 owner_ ? owner_->Name() : std::string("?"));
    return {};
  }
  return owner_->GetWorld().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
  if (owner_) owner_->GetWorld().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
  if (owner_) owner_->GetWorld().Routines().StopAll(this);
}

Component::TimedCallId Component::CallAfter(float delay, std::function<void()> call,
                                            bool realTime) {
  return GetWorld().CallAfter(this, delay, 0, std::move(call), realTime);
}

Component::TimedCallId Component::CallEvery(float delay, float period, std::function<void()> call,
                                            bool realTime) {
  // CallAfter passes period 0 for a single call, so a repeating one is kept above 0.
  return GetWorld().CallAfter(this, delay, period <= 0 ? 1e-4f : period, std::move(call), realTime);
}

void Component::CancelCall(TimedCallId id) {
  GetWorld().CancelCall(id);
}
void Component::CancelAllCalls() {
  GetWorld().CancelCalls(this);
}

}  // namespace ql
