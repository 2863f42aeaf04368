// GlContext: an SDL window with an OpenGL 3.3 core context (WebGL 2 in the browser), visible or
// hidden. Hidden contexts on a machine without a display use SDL's "offscreen" video driver
// (EGL on Mesa's software renderer), so screenshots and render tests need no display server.
// Guarantees: Create reports why it failed (no crash); the context is current after Create.
// Costs: creating one takes tens of milliseconds; keep it for as long as you draw.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace ql {

struct GlContextOptions {
  int width = 540;
  int height = 960;
  bool visible = false;  // false: hidden; with no display, the offscreen driver is used
  // Hidden and never shown: always use SDL's offscreen driver (unless SDL_VIDEODRIVER names
  // one), so that reading the window back is defined even where a display exists.
  bool offscreenDriver = false;
  bool resizable = true;
  bool highDpi = true;
  bool vsync = true;
  std::string title = "Quiverline";
};

class GlContext {
 public:
  static std::unique_ptr<GlContext> Create(const GlContextOptions& options, std::string* error);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  SDL_Window* Window() const { return window_; }
  void* Context() const { return context_; }
  void MakeCurrent();
  // Pixels of the drawable area (larger than the window size on high-DPI screens).
  void DrawableSize(int& width, int& height) const;
  void WindowSize(int& width, int& height) const;
  bool HasVsync() const { return vsync_; }
  void Swap();
  // The GL version and renderer strings.
  std::string Description() const;
  // Drawn by the CPU (Mesa's llvmpipe or softpipe, or another software rasteriser): every
  // pixel and every anti-aliasing sample costs CPU time.
  bool IsSoftwareRenderer() const;

 private:
  GlContext() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool vsync_ = false;
  bool ownsVideo_ = false;
};

}  // namespace ql
