/*
 * Fills the type registry with the render module's components and assets, so it has to run before
 * data naming any of them is loaded.
 */
#include "engine/render/register_render_types.h"

#include "engine/core/type_registry.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/segmented_renderer.h"
#include "engine/render/trail_renderer.h"

namespace ql {

void RegisterRenderTypes() {
  // The strings are the names data files use, independent of the C++ class names; changing one
  // breaks data that refers to it.
  TypeRegistry::RegisterComponent<Camera>("Camera");
  TypeRegistry::RegisterComponent<DirectionalLight>("DirectionalLight");
  TypeRegistry::RegisterComponent<MeshRenderer>("MeshRenderer");
  TypeRegistry::RegisterComponent<SegmentedRenderer>("SegmentedRenderer");
  TypeRegistry::RegisterComponent<TrailRenderer>("TrailRenderer");
  TypeRegistry::RegisterComponent<ParticleSystem>("ParticleSystem");
  TypeRegistry::RegisterComponent<SceneRenderSettings>("SceneRenderSettings");
  // Assets are registered through a separate call, as they are data and not attached to objects.
  TypeRegistry::RegisterAsset<Material>("Material");
  TypeRegistry::RegisterAsset<RenderSettings>("RenderSettings");
}

}  // namespace ql
