// HostageSpawner: on a bot that holds a hostage. The bot asks it, on its first frame, for the
// hostage it holds; while the hostage is held the spawner keeps it at its offset, so a holder
// that is backed away drags its hostage along, and lets go once the hostage is released.
// The hostage joins the level's suspension as a character of her own.
#pragma once

#include "engine/core/world.h"
#include "game/enemies/hostage.h"

namespace ql {

class HostageSpawner : public Component {
 public:
  // ---- authored ----
  Ref<SceneObject> hostageTemplate;
  // World offset of the hostage from the spawner.
  Vec3 hostagePosition{0, 0, -7};

  // ---- run time ----
  Ref<Hostage> hostage;

  // Creates the hostage at the spawner's position + hostagePosition with the spawner's
  // rotation; null (with a log line) when the template is missing or carries no Hostage.
  Hostage* SpawnAndGetHostage();

  void LateUpdate() override;

  static void DeclareFields(FieldList<HostageSpawner>& f);
};

}  // namespace ql
