// RenderScene: what there is to draw in a world — the live renderers, cameras, directional
// lights and particle systems, the scene-wide render settings and the screen size. It is pure
// bookkeeping with no GPU work, so headless runs keep it (the game writes fog colours and
// swaps materials there too) at the cost of a list append per renderer enable and a slot
// cleared per disable, whatever the number of renderers.
// A drawing backend (GlRenderer) attached with SetBackend draws the main camera's view in
// OnRender; with none attached (headless runs) OnRender costs one pointer test.
//
// Guarantees: components register themselves while live; lists hold no dead entries.
// Does not: own any component, nor survive its world.
#pragma once

#include <vector>

#include "engine/core/world.h"
#include "engine/render/render_settings.h"

namespace ql {

class Renderer;
class Camera;
class DirectionalLight;

// Draws a world; the windowed driver and offscreen snapshots attach one for as long as their
// GPU context lives.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void RenderFrame(World& world) = 0;
};

class RenderScene : public WorldService {
 public:
  void OnRender(World& world) override {
    if (backend_) backend_->RenderFrame(world);
  }
  void SetBackend(RenderBackend* backend) { backend_ = backend; }
  RenderBackend* Backend() const { return backend_; }

  // The world's render scene, added on first use.
  static RenderScene& Of(World& world);

  RenderSettings& Settings() { return settings_; }
  const RenderSettings& Settings() const { return settings_; }

  // Size in pixels of what cameras draw into (the window's drawable area, or the offscreen
  // target). Screen points are in these pixels, origin at the bottom left, y up.
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }
  void SetScreenSize(int width, int height);

  // The first live camera on an object tagged "MainCamera" (null when there is none).
  Camera* MainCamera() const;
  // The first live directional light, or null.
  DirectionalLight* Light() const;

  // Live renderers in the order they went live.
  const std::vector<Renderer*>& Renderers() const;
  const std::vector<Camera*>& Cameras() const { return cameras_; }

  // Called by the components themselves.
  void Add(Renderer& r);
  void Remove(Renderer& r);
  void Add(Camera& c) { AddTo(cameras_, &c); }
  void Remove(Camera& c) { RemoveFrom(cameras_, &c); }
  void Add(DirectionalLight& l) { AddTo(lights_, &l); }
  void Remove(DirectionalLight& l) { RemoveFrom(lights_, &l); }

 private:
  template <class T>
  static void AddTo(std::vector<T*>& list, T* item) {
    for (T* existing : list) {
      if (existing == item) return;
    }
    list.push_back(item);
  }
  template <class T>
  static void RemoveFrom(std::vector<T*>& list, T* item) {
    // Order matters for cameras and lights (the first one wins), so keep it.
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (*it == item) {
        list.erase(it);
        return;
      }
    }
  }

  RenderBackend* backend_ = nullptr;
  RenderSettings settings_;
  int screenWidth_ = 540;
  int screenHeight_ = 960;
  // Each renderer keeps its index here, so that a level of many thousands goes live and away
  // without a search; a removal leaves a hole that the next read closes, keeping the order.
  mutable std::vector<Renderer*> renderers_;
  mutable bool renderersHaveHoles_ = false;
  std::vector<Camera*> cameras_;
  std::vector<DirectionalLight*> lights_;
};

}  // namespace ql
