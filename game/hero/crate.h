// Crate: a wooden crate that an arrow breaks and flies through. Breaking happens once:
// it announces the crate's position and removes the crate.
#pragma once

#include "engine/core/world.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"

namespace ql {

class Crate : public Component {
 public:
  // Authored: the broken crate placed where the crate was.
  Ref<SceneObject> crateAssembled;

  bool IsCrateDestroyed() const { return isCrateDestroyed; }

  // Called by an arrow entering a collider tagged "Crate"; later calls do nothing.
  void HandleDestroy() {
    if (isCrateDestroyed) return;
    isCrateDestroyed = true;
    const Vec3 position = GetTransform().Position();
    EventManager::TriggerEvent(Events::OnCrateDestroyed, position);
    if (const SceneObject* broken = crateAssembled.Get())
      GetWorld().Instantiate(*broken, position, broken->GetTransform().Rotation());
    GetWorld().Destroy(Object());
  }

  static void DeclareFields(FieldList<Crate>& f) {
    f.Add("crateAssembled", &Crate::crateAssembled);
  }

 private:
  bool isCrateDestroyed = false;
};

}  // namespace ql
