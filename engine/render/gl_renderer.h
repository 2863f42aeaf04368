// GlRenderer: the OpenGL 3.3 backend. Draws the main camera's view of a world into its own
// target or straight into the window (multisampled, then resolved): shadow map pass for the
// directional light, a solid clear, opaque lit and unlit meshes near to far, water, the sky
// where nothing was drawn, transparent meshes far to near, then particles and trails. Every
// opaque pixel is shaded about once: early depth rejects what nearer draws already cover.
// The windowed driver has it draw into the window; snapshots read its own target back.
//
// Guarantees: needs a current GL context from construction to destruction (GlContext);
// a world without a main camera gives a plain clear; GPU copies of meshes and textures are
// made on first use and dropped some frames after their last use. A texture that fails to
// load is reported once and drawn without. Does not: render several cameras, or skinned
// meshes beyond bone-attached parts.
// Costs: CPU preparation is DrawList::Build; submission is one instanced draw call per batch
// of draws (a mesh and a look) and one per sprite batch, plus the shadow pass over the
// batches of casters in the shadow range, and one upload of the frame's instances.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/render_scene.h"

namespace ql {

struct GlRendererOptions {
  int msaaSamples = 4;  // 0: no multisampling
  // Texels along a side. 1024 over the light's shadow distance (350 units in the game) is
  // about a third of a unit a texel, under the soft edge of the filtered lookups.
  int shadowMapSize = 1024;
  std::string textureRoot;  // folder that material texture paths are relative to
  // Draw into the default framebuffer (the window, sized as the target) instead of a target
  // of its own, saving a full-screen copy a frame (multisampled frames resolve straight into
  // it). Present then has nothing to do and ReadPixels reads the window.
  bool drawToWindow = false;
  // Draw the draw list's batches with one call each (off: one call a draw; same pixels).
  bool batchDraws = true;
};

struct FrameStats {
  int meshDraws = 0;    // meshes drawn
  int meshCalls = 0;    // draw calls they took
  int shadowDraws = 0;  // meshes drawn into the shadow map
  int shadowCalls = 0;
  int spriteBatches = 0;
  int sprites = 0;
};

class GlRenderer : public RenderBackend {
 public:
  explicit GlRenderer(GlRendererOptions options = {});
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Size of the target in pixels; also sets the world's screen size at the next frame.
  void SetTargetSize(int width, int height);
  int TargetWidth() const { return width_; }
  int TargetHeight() const { return height_; }

  void RenderFrame(World& world) override;
  // Copies the last frame to the currently bound draw framebuffer's (0, 0, width, height);
  // nothing when drawing to the window.
  void Present(int width, int height) const;
  // The last frame as RGBA bytes, top row first.
  std::vector<std::uint8_t> ReadPixels() const;

  const DrawList& LastDrawList() const { return drawList_; }
  const FrameStats& Stats() const { return stats_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  GlRendererOptions options_;
  DrawList drawList_;
  FrameStats stats_;
  int width_ = 540;
  int height_ = 960;
};

// Reads the bound read framebuffer's (0, 0, width, height) as RGBA bytes, top row first.
std::vector<std::uint8_t> ReadFramebufferPixels(int width, int height);

}  // namespace ql
