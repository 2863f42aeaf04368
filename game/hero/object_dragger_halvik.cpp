/*
 * Runs the press, hold and release of a pointer as one drag. Update sends a press to TryGrab,
 * which stores the object, its depth and the pointer offset; HandleDrag rebuilds the position from
 * those stored values while the pointer is held, and Release ends the drag. The position is
 * computed from the start of the grab and not step by step, so clamping in one frame leaves no
 * drift in the next.
 */
#include "game/hero/object_dragger_halvik.h"

#include <algorithm>

#include "engine/input/input_service.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "game/hero/drag_config.h"

namespace ql {

void ObjectDraggerHalvik::Update() {
  const InputService* input = GetWorld().Service<InputService>();
  if (!input) return;
  const Vec2 pointer = input->PointerPosition();
  // TryGrab runs on each press, whether or not anyone listens. The flag is set only when a handler
  // exists, so a release is announced only after an announced press.
  if (input->PointerPressed() && !TryGrab(pointer) && !onNonMovableMouseDown.Empty()) {
    didNonMovableMouseDown = true;
    onNonMovableMouseDown.Invoke();
  }
  if (input->PointerHeld() && draggingObject.Get()) HandleDrag(pointer);
  if (input->PointerReleased()) Release();
}

Vec3 ObjectDraggerHalvik::PointerWorld(const Camera& camera, Vec2 pointer) const {
  return camera.ScreenToWorldPoint(Vec3(pointer.x, pointer.y, screenPoint.z));
}

bool ObjectDraggerHalvik::TryGrab(Vec2 pointer) {
  World& world = GetWorld();
  const Camera* camera = Camera::Main(world);
  PhysicsWorld* physics = world.Service<PhysicsWorld>();
  if (!camera || !physics) return false;
  const Ray ray = camera->ScreenPointToRay(pointer);
  const auto hit = physics->Raycast(ray.origin, ray.direction, kMaxGrabDistance, layerMask);
  if (!hit || !hit->body || hit->body->Object().Tag() != kMovableTag) return false;
  SceneObject& grabbed = hit->body->Object();
  const Vec3 local = grabbed.GetTransform().LocalPosition();
  draggingObject = &grabbed;
  screenPoint = camera->WorldToScreenPoint(local);
  const Vec3 w = PointerWorld(*camera, pointer);
  // Keeps the grabbed spot under the pointer: an object at x 2 grabbed at x 1.5 gets offset 0.5,
  // so a pointer at x 3 puts it at 3.5.
  offset = local - w;
  startingPosition = w + offset;
  draggingObjectStartingPosition = local;
  return true;
}

void ObjectDraggerHalvik::HandleDrag(Vec2 pointer) {
  SceneObject* object = draggingObject.Get();
  const Camera* camera = Camera::Main(GetWorld());
  if (!object || !camera) return;
  const DragConfig* config = object->Get<DragConfig>();
  if (!config) return;  // only objects with limits move
  const Vec3 follow =
      PointerWorld(*camera, pointer) + offset + (draggingObjectStartingPosition - startingPosition);
  Vec3 position = follow;
  // Freezing comes before the limits, so a frozen axis whose start lies outside its range still
  // ends up inside it.
  for (const DragConfig::Axis axis : config->GetAxisesToFreeze()) {
    const int i = static_cast<int>(axis);
    if (i >= 0 && i < 3) position[i] = draggingObjectStartingPosition[i];
  }
  for (const DragConfig::Constraint& c : config->GetConstraints()) {
    const int i = static_cast<int>(c.axis);
    if (i < 0 || i >= 3) continue;
    // The ordinary clamp, also for a reversed range: below the minimum gives the minimum,
    // otherwise above the maximum gives the maximum.
    if (position[i] < c.minValue)
      position[i] = c.minValue;
    else if (position[i] > c.maxValue)
      position[i] = c.maxValue;
  }
  object->GetTransform().SetLocalPosition(position);
}

void ObjectDraggerHalvik::Release() {
  draggingObject = nullptr;
  if (!didNonMovableMouseDown) return;
  // Cleared before the handlers run, so one press yields at most one release call.
  didNonMovableMouseDown = false;
  if (!onNonMovableMouseUp.Empty()) onNonMovableMouseUp.Invoke();
}

}  // namespace ql
