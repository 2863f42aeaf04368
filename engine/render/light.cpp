/*
 * Keeps the light in its world's RenderScene while it is enabled; its direction is read from the
 * transform at each call.
 */
#include "engine/render/light.h"

#include "engine/core/scene_object.h"
#include "engine/render/render_scene.h"

namespace ql {

void DirectionalLight::OnEnable() { RenderScene::Of(GetWorld()).Add(*this); }
void DirectionalLight::OnDisable() { RenderScene::Of(GetWorld()).Remove(*this); }
Vec3 DirectionalLight::Direction() const { return GetTransform().Forward(); }

}  // namespace ql
