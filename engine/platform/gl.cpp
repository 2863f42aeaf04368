/*
 * Hides the differences between desktop OpenGL and WebGL 2: which context to ask SDL for, whether
 * the one obtained will do, and how shader source must begin. The context attributes take effect
 * only if set before the window and context are created.
 */
#include "engine/platform/gl.h"

#include <SDL2/SDL.h>

namespace ql::platform {
namespace {
constexpr std::string_view kDesktopVersion = "#version 330 core";
}

#if defined(__EMSCRIPTEN__)

void RequestGlContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
}

bool GlContextUsable(std::string* what) {
  // Filled in whether or not the check succeeds, so a caller can name what was required.
  if (what) *what = "WebGL 2 (OpenGL ES 3.0)";
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return version && std::string_view(version).find("WebGL 2") != std::string_view::npos;
}

std::string PortableShader(std::string_view source) {
  // The version text must be the very first characters; any other source is returned unchanged.
  if (source.substr(0, kDesktopVersion.size()) != kDesktopVersion) return std::string(source);
  std::string out =
      "#version 300 es\n"
      "precision highp float;\n"
      "precision highp int;\n"
      "precision highp sampler2D;\n"
      "precision highp sampler2DShadow;\n";
  // The rest starts with the version line's own newline. The precision lines are needed since ES
  // fragment shaders have no default for float.
  out += source.substr(kDesktopVersion.size());
  return out;
}

#else

void RequestGlContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

bool GlContextUsable(std::string* what) {
  if (what) *what = "OpenGL 3.3 core";
  // epoxy reports ten times the major version plus the minor, so 3.3 is 33.
  return epoxy_gl_version() >= 33;
}

std::string PortableShader(std::string_view source) {
  return std::string(source);
}

#endif

}  // namespace ql::platform
