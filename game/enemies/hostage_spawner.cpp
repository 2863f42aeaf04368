/*
 * Creates the hostage a bot holds, enters it in the level's suspension and carries it along at a
 * fixed offset. SpawnAndGetHostage fills the reference LateUpdate reads, so nothing is moved
 * before that call.
 */
#include "game/enemies/hostage_spawner.h"

#include "engine/core/log.h"
#include "game/flow/game_controller.h"

namespace ql {

void HostageSpawner::DeclareFields(FieldList<HostageSpawner>& f) {
  f.Add("hostageTemplate", &HostageSpawner::hostageTemplate)
      .Add("hostagePosition", &HostageSpawner::hostagePosition)
      .Range(-10000, 10000);
}

Hostage* HostageSpawner::SpawnAndGetHostage() {
  const SceneObject* original = hostageTemplate.Get();
  if (!original) {
    Log::Error("HostageSpawner on {} has no hostage template", Object().Name());
    return nullptr;
  }
  const Transform& t = GetTransform();
  // The offset is not turned with the spawner: from (5, 0, 20) the default puts her at (5, 0, 13)
  // whichever way the bot faces.
  SceneObject& spawned =
      GetWorld().Instantiate(*original, t.Position() + hostagePosition, t.Rotation());
  hostage = spawned.Get<Hostage>();
  // Part of the level like her holder: suspended when nothing can see or reach her.
  if (GameController* controller = GameController::Instance())
    controller->Suspension().AddCharacter(spawned);
  if (!hostage) Log::Error("The hostage template of {} has no Hostage", Object().Name());
  return hostage.Get();
}

void HostageSpawner::LateUpdate() {
  Hostage* held = hostage.Get();
  if (!held || held->GetState() != Hostage::State::Held) return;
  const Transform& t = GetTransform();
  Transform& h = held->GetTransform();
  const Vec3 at = t.Position() + hostagePosition;
  // Written only when it differs; her rotation stays as it was set at the spawn.
  if (h.Position() != at) h.SetPosition(at);
}

}  // namespace ql
