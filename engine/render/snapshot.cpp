/*
 * Renders a world's current state into RGBA pixels and encodes such pixels as a PNG.
 * RenderWorldToPng chains the two halves: RenderWorldToPixels borrows or opens a GL context, draws
 * one frame with a temporary GlRenderer and reads it back, then WritePng streams the encoded bytes
 * into the file. An optional overlay takes a detour through an extra framebuffer. An empty pixel
 * vector is the failure signal between the steps, and the text goes to the caller's error string
 * when one is given.
 */
#include "engine/render/snapshot.h"

#include <SDL2/SDL.h>
#include "engine/platform/gl.h"
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/output_file.h"
#include "engine/render/gl_context.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/render_scene.h"

namespace ql {

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "cannot write the screenshot \"" + path + "\": " + why;
    return false;
  };
  // The product is taken in size_t, so large sizes cannot overflow int. A 540x960 image must hold
  // exactly 540 * 960 * 4 = 2073600 bytes, because the encoder reads that many without a check of
  // its own.
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return fail("no image to write");
  }
  struct Sink {
    std::FILE* file;
    bool failed = false;
  };
  std::string why;
  const bool written = ReplaceFile(
      path,
      [&](std::FILE* file) {
        Sink sink{file};
        // The encoder's callback returns nothing, so a short write is remembered in the sink and
        // checked after encoding; the encoder's own result would not show it.
        const auto put = [](void* context, void* data, int size) {
          Sink& out = *static_cast<Sink*>(context);
          const auto bytes = static_cast<std::size_t>(size);
          if (std::fwrite(data, 1, bytes, out.file) != bytes) out.failed = true;
        };
        return stbi_write_png_to_func(put, &sink, width, height, 4, rgba.data(), width * 4) != 0 &&
               !sink.failed;
      },
      why);
  if (!written) return fail(why);
  return true;
}

namespace {
// Copies the frame into a framebuffer of our own, draws the overlay on it and reads it back.
std::vector<std::uint8_t> FrameWithOverlay(const GlRenderer& renderer,
                                           const SnapshotOptions& options) {
  GLint previousDraw = 0, previousRead = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
  GLuint fbo = 0, colour = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, options.width, options.height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  std::vector<std::uint8_t> pixels;
  // An incomplete framebuffer leaves `pixels` empty, which RenderWorldToPixels turns into its
  // read-back error.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    renderer.Present(options.width, options.height);
    // Bound again so that the overlay draws on this framebuffer whatever Present left bound; the
    // read binding is likewise set again after the overlay.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    options.overlay(options.width, options.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    pixels = ReadFramebufferPixels(options.width, options.height);
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
  glDeleteRenderbuffers(1, &colour);
  glDeleteFramebuffers(1, &fbo);
  return pixels;
}
}  // namespace

std::vector<std::uint8_t> RenderWorldToPixels(World& world, const SnapshotOptions& options,
                                              std::string* error) {
  // Both sides may be 1 to 16384 inclusive; at the upper limit the pixels take 16384 * 16384 * 4
  // bytes, or 1 GiB.
  if (options.width <= 0 || options.height <= 0 || options.width > 16384 ||
      options.height > 16384) {
    if (error)
      *error = "the snapshot size " + std::to_string(options.width) + "x" +
               std::to_string(options.height) + " is not usable";
    return {};
  }
  // Use the current context if there is one (the windowed driver's), else open a hidden one.
  std::unique_ptr<GlContext> own;
  SDL_GLContext previous = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GL_GetCurrentContext() : nullptr;
  SDL_Window* previousWindow = previous ? SDL_GL_GetCurrentWindow() : nullptr;
  if (!previous) {
    GlContextOptions co;
    // The window can stay tiny because the frame's size comes from SetTargetSize.
    co.width = 64;
    co.height = 64;
    co.visible = false;
    co.vsync = false;
    std::string why;
    own = GlContext::Create(co, &why);
    if (!own) {
      if (error) *error = "no offscreen OpenGL context: " + why;
      return {};
    }
  }
  RenderScene& scene = RenderScene::Of(world);
  const int oldW = scene.ScreenWidth(), oldH = scene.ScreenHeight();
  std::vector<std::uint8_t> pixels;
  {
    // This scope destroys the renderer while its context still exists; `own` may only be reset
    // afterwards.
    GlRendererOptions ro;
    ro.msaaSamples = options.msaaSamples;
    ro.textureRoot = options.textureRoot;
    GlRenderer renderer(ro);
    renderer.SetTargetSize(options.width, options.height);
    renderer.RenderFrame(world);
    if (options.overlay) {
      pixels = FrameWithOverlay(renderer, options);
    } else {
      pixels = renderer.ReadPixels();
    }
  }
  // Puts back the size saved above, so a snapshot does not change the screen size the world sees.
  scene.SetScreenSize(oldW, oldH);
  own.reset();
  if (previous) SDL_GL_MakeCurrent(previousWindow, previous);
  if (pixels.empty() && error) *error = "the offscreen frame could not be read back";
  return pixels;
}

bool RenderWorldToPng(World& world, const std::string& path, const SnapshotOptions& options,
                      std::string* error) {
  std::vector<std::uint8_t> pixels = RenderWorldToPixels(world, options, error);
  // The message is already set here, so it is passed on untouched.
  if (pixels.empty()) return false;
  return WritePng(path, options.width, options.height, pixels, error);
}

}  // namespace ql
