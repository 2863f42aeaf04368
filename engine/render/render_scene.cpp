/*
 * Keeps a world's list of renderers cheap to change: each renderer stores its own slot, removal
 * only blanks that slot, and the next read of the list closes the gaps.
 */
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
  // At least one pixel, so that a ratio of the two sizes never divides by zero.
  screenWidth_ = std::max(width, 1);
  screenHeight_ = std::max(height, 1);
}

Camera* RenderScene::MainCamera() const {
  for (Camera* c : cameras_) {
    if (c->Object().HasTag("MainCamera")) return c;
  }
  return nullptr;
}

void RenderScene::Add(Renderer& r) {
  // A slot of 0 or more means already listed, so a repeated Add does nothing.
  if (r.sceneSlot_ >= 0) return;
  r.sceneSlot_ = static_cast<int>(renderers_.size());
  renderers_.push_back(&r);
}

void RenderScene::Remove(Renderer& r) {
  if (r.sceneSlot_ < 0) return;
  renderers_[static_cast<std::size_t>(r.sceneSlot_)] = nullptr;
  r.sceneSlot_ = -1;
  renderersHaveHoles_ = true;
}

const std::vector<Renderer*>& RenderScene::Renderers() const {
  if (renderersHaveHoles_) {
    std::size_t out = 0;
    for (Renderer* r : renderers_) {
      if (!r) continue;
      // Slots must follow the move or a later Remove would blank the wrong entry: in [A, null, C],
      // C goes from slot 2 to 1.
      r->sceneSlot_ = static_cast<int>(out);
      renderers_[out++] = r;
    }
    renderers_.resize(out);
    renderersHaveHoles_ = false;
  }
  return renderers_;
}

DirectionalLight* RenderScene::Light() const {
  return lights_.empty() ? nullptr : lights_.front();
}

}  // namespace ql
