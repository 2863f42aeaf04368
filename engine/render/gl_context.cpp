#include "engine/render/gl_context.h"

#include <SDL2/SDL.h>
#include "engine/platform/gl.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

namespace ql {
namespace {

// Leak checking: Mesa's software driver keeps a few allocations for the life of the process
// and is unloaded when the last context goes, after which the leak report cannot name it.
// Keeping it loaded lets the built-in suppressions at the end of this file match.
void PinSoftwareDriver() {
#if defined(__SANITIZE_ADDRESS__)
  static const bool pinned = [] {
    const char* dir = std::getenv("LIBGL_DRIVERS_PATH");
    const std::string path =
        std::string(dir && *dir ? dir : "/usr/lib/x86_64-linux-gnu/dri") + "/swrast_dri.so";
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) != nullptr;
  }();
  (void)pinned;
#endif
}

}  // namespace

std::unique_ptr<GlContext> GlContext::Create(const GlContextOptions& options, std::string* error) {
  auto fail = [&](const std::string& what) -> std::unique_ptr<GlContext> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  PinSoftwareDriver();
  std::unique_ptr<GlContext> ctx(new GlContext());
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    // Hidden rendering needs no display: pick the offscreen driver unless one is chosen.
    const bool noDisplay = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    if (!options.visible && (noDisplay || options.offscreenDriver) &&
        !std::getenv("SDL_VIDEODRIVER")) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL could not start its video");
  ctx->ownsVideo_ = true;
  platform::RequestGlContext();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | (options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  ctx->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
  if (!ctx->window_) return fail("SDL could not open a window");
  ctx->context_ = SDL_GL_CreateContext(ctx->window_);
  std::string wanted;
  platform::GlContextUsable(&wanted);
  if (!ctx->context_) return fail("no " + wanted + " context");
  SDL_GL_MakeCurrent(ctx->window_, static_cast<SDL_GLContext>(ctx->context_));
  if (!platform::GlContextUsable(nullptr)) {
    if (error) *error = "the GL context is older than " + wanted;
    return nullptr;
  }
  ctx->vsync_ =
      options.vsync && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
  if (!options.vsync) SDL_GL_SetSwapInterval(0);
  return ctx;
}

GlContext::~GlContext() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlContext::MakeCurrent() {
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

void GlContext::DrawableSize(int& width, int& height) const {
  SDL_GL_GetDrawableSize(window_, &width, &height);
}
void GlContext::WindowSize(int& width, int& height) const {
  SDL_GetWindowSize(window_, &width, &height);
}
void GlContext::Swap() {
  SDL_GL_SwapWindow(window_);
}

std::string GlContext::Description() const {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return std::string(version ? version : "?") + " on " + (renderer ? renderer : "?");
}

bool GlContext::IsSoftwareRenderer() const {
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!renderer) return false;
  const std::string name = renderer;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (name.find(software) != std::string::npos) return true;
  }
  return false;
}

}  // namespace ql

// The Mesa drivers keep a few allocations for the life of the process. Every binary that
// draws gets this list built in (the same list is in tests/render/lsan.supp for tools run by
// hand with LSAN_OPTIONS=suppressions=...).
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libEGL_mesa.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:swrast_dri.so\n"
         "leak:libLLVM\n";
}
#endif
