// Crate: a wooden crate that an arrow (or a blast near it) breaks and flies through.
// Breaking happens once: smoke and the crate sound, the crate's position announced, its
// broken copy (planks with bodies of their own, which stay) placed where it stood at its
// size, whatever rested on it woken so that it falls, and the crate removed.
#pragma once

#include "engine/core/world.h"
#include "game/runtime/event_manager.h"

namespace ql {

class Crate : public Component {
 public:
  static constexpr float kPlankForce = 2500;

  // Authored: the broken crate placed where the crate was.
  Ref<SceneObject> crateAssembled;

  bool IsCrateDestroyed() const { return isCrateDestroyed; }

  // Called by an arrow entering a collider tagged "Crate"; later calls do nothing. True
  // when this call broke it.
  bool HandleDestroy();

  void OnEnable() override;
  void OnDisable() override;

  static void DeclareFields(FieldList<Crate>& f) {
    f.Add("crateAssembled", &Crate::crateAssembled);
  }

 private:
  void OnExplosiveExploded(const EventPayload& data);

  bool isCrateDestroyed = false;
};

}  // namespace ql
