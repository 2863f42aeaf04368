#include "engine/render/render_scene.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"

namespace ql {

RenderScene& RenderScene::Of(World& world) {
  if (auto* scene = world.Service<RenderScene>()) return *scene;
  return world.AddService(std::make_unique<RenderScene>());
}

void RenderScene::SetScreenSize(int width, int height) {
  screenWidth_ = std::max(width, 1);
  screenHeight_ = std::max(height, 1);
}

Camera* RenderScene::MainCamera() const {
  for (Camera* c : cameras_) {
    if (c->Object().HasTag("MainCamera")) return c;
  }
  return nullptr;
}

DirectionalLight* RenderScene::Light() const { return lights_.empty() ? nullptr : lights_.front(); }

}  // namespace ql
