/*
 * Registers the types group by group, the engine's first and the game's last, on the first call
 * only.
 */
#include "app/register_types.h"

#include "engine/anim/anim_types.h"
#include "engine/assets/asset_library.h"
#include "engine/audio/audio_types.h"
#include "engine/core/scene_timer.h"
#include "engine/input/input_types.h"
#include "engine/physics/physics.h"
#include "engine/puppet/puppet_types.h"
#include "engine/render/register_render_types.h"
#include "engine/spline/spline_types.h"
#include "engine/ui/ui_system.h"
#include "game/register_game_types.h"

namespace ql {

void RegisterAllTypes() {
  // The flag lives as long as the program, so a second call returns before it can register the
  // same names again.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterCoreTypes();
  TypeRegistry::RegisterAsset<SceneList>("SceneList");
  RegisterAnimTypes();
  RegisterAudioTypes();
  RegisterInputTypes();
  RegisterPhysicsTypes();
  RegisterPuppetTypes();
  RegisterRenderTypes();
  RegisterSplineTypes();
  RegisterUiTypes();
  RegisterGameTypes();
}

}  // namespace ql
