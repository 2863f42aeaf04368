/*
 * Remembers, per finger id, which object was pressed until that finger lifts. Both input callbacks
 * end in the same ray pick, so a click needs two picks that agree. The callbacks capture this
 * object, so they are removed in the destructor and the input service has to outlive it.
 */
#include "app/collider_pointer.h"

#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"

namespace ql {
namespace {
template <class Hook>
void Notify(SceneObject& object, Hook hook) {
  // The size is read again on each pass and no iterator is held, so a hook that adds components
  // does not break the loop.
  for (std::size_t i = 0; i < object.Components().size(); ++i) {
    Component& c = *object.Components()[i];
    if (c.IsLive()) hook(c);
  }
}
}  // namespace

ColliderPointer::ColliderPointer(World& world, InputService& input) : world_(world), input_(input) {
  down_ = input.fingerDown.Add([this](const Finger& f) { OnDown(f); });
  up_ = input.fingerUp.Add([this](const Finger& f) { OnUp(f); });
}

ColliderPointer::~ColliderPointer() {
  input_.fingerDown.Remove(down_);
  input_.fingerUp.Remove(up_);
}

SceneObject* ColliderPointer::Pick(Vec2 screenPoint) const {
  const Camera* camera = RenderScene::Of(world_).MainCamera();
  PhysicsWorld* physics = world_.Service<PhysicsWorld>();
  if (!camera || !physics) return nullptr;
  const Ray ray = camera->ScreenPointToRay(screenPoint);
  return physics->PickObject(ray.origin, ray.direction);
}

void ColliderPointer::OnDown(const Finger& finger) {
  if (finger.overInterface) return;
  SceneObject* hit = Pick(finger.screenPosition);
  if (!hit) return;
  pressed_[finger.id] = hit;
  Notify(*hit, [](Component& c) { c.OnPointerDown(); });
}

void ColliderPointer::OnUp(const Finger& finger) {
  auto it = pressed_.find(finger.id);
  if (it == pressed_.end()) return;
  SceneObject* pressed = it->second.Get();
  // The press is forgotten before any component is called; a release elsewhere ends it without a
  // click.
  pressed_.erase(it);
  if (pressed && Pick(finger.screenPosition) == pressed)
    Notify(*pressed, [](Component& c) { c.OnPointerClick(); });
}

}  // namespace ql
