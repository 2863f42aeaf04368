/*
 * Turns the interface's ImGui draw data into OpenGL draw calls. The constructor builds one shader
 * program, a vertex array and a white texture; Render then refreshes the font texture if the atlas
 * version changed, reads the GL state, streams and draws each list, and writes the read values
 * back. Texture ids resolve through a cache in Gl that fills while drawing, so a sprite's file is
 * read when a command first uses it. All GL objects are owned by Gl and released in the
 * destructor, which needs the context current.
 */
#include "engine/ui/ui_overlay_renderer.h"

#include "engine/platform/gl.h"
#include <imgui.h>
#include <stb/stb_image.h>

#include <string>

#include "engine/core/log.h"
#include "engine/ui/ui_system.h"

namespace ql {

namespace {
// Maps pixels with a top-left origin to clip space and flips y: on a 1920x1080 screen, (0, 0)
// becomes (-1, 1) and (960, 540) becomes (0, 0).
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform vec2 screen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = uv;
  vColor = color;
  gl_Position = vec4(position.x / screen.x * 2.0 - 1.0, 1.0 - position.y / screen.y * 2.0, 0.0, 1.0);
})";
// The texel multiplies the vertex colour, so a white texel yields the plain colour; this is how
// solid shapes and the white fallback work.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D image;
out vec4 color;
void main() { color = vColor * texture(image, vUv); })";

GLuint Compile(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  // Kept in a named string because portable points into it until glShaderSource has copied the
  // text.
  const std::string text = platform::PortableShader(source);
  const char* portable = text.c_str();
  glShaderSource(shader, 1, &portable, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    Log::Error("interface shader: {}", log);
  }
  return shader;
}

// Leaves the new texture bound on the active unit, so callers that need another binding must set
// it afterwards.
GLuint Texture(int width, int height, const unsigned char* rgba) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave the
  // texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return texture;
}
}  // namespace

struct UiOverlayRenderer::Gl {
  GLuint program = 0, vao = 0, vbo = 0, ebo = 0;
  GLint screen = -1, image = -1;
  GLuint font = 0;
  // Starts at the largest unsigned value so that the first Render sees a different version and
  // uploads the atlas.
  unsigned fontVersion = ~0u;
  GLuint white = 0;  // for sprites that cannot be loaded
  // Several ids may map to the shared white texture, so an entry is not necessarily the sole owner
  // of its texture.
  std::map<ImTextureID, GLuint> sprites;
};

UiOverlayRenderer::UiOverlayRenderer() : gl_(std::make_unique<Gl>()) {
  Gl& g = *gl_;
  const GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, kFragment);
  g.program = glCreateProgram();
  glAttachShader(g.program, vs);
  glAttachShader(g.program, fs);
  glLinkProgram(g.program);
  // The program keeps attached shaders alive; deleting here only marks them, and they go away with
  // the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  g.screen = glGetUniformLocation(g.program, "screen");
  g.image = glGetUniformLocation(g.program, "image");
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ebo);
  glBindVertexArray(g.vao);
  // glVertexAttribPointer records the buffer bound at the time of the call, so this binding has to
  // come before the attribute setup.
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, uv)));
  // Colours are four packed bytes; GL_TRUE normalises them, so 199 reaches the shader as about
  // 0.78.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, col)));
  glBindVertexArray(0);
  const unsigned char white[4] = {255, 255, 255, 255};
  g.white = Texture(1, 1, white);
}

UiOverlayRenderer::~UiOverlayRenderer() {
  Gl& g = *gl_;
  for (const auto& [id, texture] : g.sprites) {
    // Failed sprites share the white texture, which is deleted once after the loop.
    if (texture != g.white) glDeleteTextures(1, &texture);
  }
  glDeleteTextures(1, &g.white);
  if (g.font) glDeleteTextures(1, &g.font);
  glDeleteBuffers(1, &g.vbo);
  glDeleteBuffers(1, &g.ebo);
  glDeleteVertexArrays(1, &g.vao);
  glDeleteProgram(g.program);
}

void UiOverlayRenderer::Render(UiSystem& ui) {
  Gl& g = *gl_;
  // Comes before the version check because the atlas can be rebuilt while the interface is
  // prepared for drawing.
  const ImDrawData& data = ui.BuildDrawData();
  FontLibrary& fonts = ui.Fonts();
  if (g.fontVersion != fonts.Version()) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    fonts.Atlas().GetTexDataAsRGBA32(&pixels, &width, &height);
    if (g.font) glDeleteTextures(1, &g.font);
    g.font = Texture(width, height, pixels);
    g.fontVersion = fonts.Version();
  }
  // A null id means the font atlas, which also supplies the white pixel for solid shapes. Other
  // ids are loaded once and cached.
  auto textureFor = [&](ImTextureID id) -> GLuint {
    if (!id) return g.font;
    auto it = g.sprites.find(id);
    if (it != g.sprites.end()) return it->second;
    const std::string path = ui.TexturePath(id).string();
    int width = 0, height = 0, channels = 0;
    // The final 4 forces RGBA output whatever the file holds, matching the format Texture uploads.
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    GLuint texture = g.white;
    if (pixels) {
      texture = Texture(width, height, pixels);
      stbi_image_free(pixels);
    } else {
      Log::Warning("sprite picture {} cannot be loaded", path);
    }
    // Failures are cached too, as white, so a missing picture is tried and logged once instead of
    // every frame.
    g.sprites[id] = texture;
    return texture;
  };

  // Save what we change.
  GLint lastProgram, lastVao, lastTexture, lastActive, lastViewport[4], lastBlendSrc, lastBlendDst, lastBlendSrcA,
      lastBlendDstA, lastArray, lastScissor[4];
  glGetIntegerv(GL_CURRENT_PROGRAM, &lastProgram);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &lastVao);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &lastActive);
  // The 2D binding belongs to the active unit, so the old unit is read first and unit 0 selected
  // before its binding is queried. Sprite loads during drawing then also bind on unit 0.
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &lastTexture);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &lastArray);
  glGetIntegerv(GL_VIEWPORT, lastViewport);
  glGetIntegerv(GL_SCISSOR_BOX, lastScissor);
  glGetIntegerv(GL_BLEND_SRC_RGB, &lastBlendSrc);
  glGetIntegerv(GL_BLEND_DST_RGB, &lastBlendDst);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &lastBlendSrcA);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &lastBlendDstA);
  const GLboolean blend = glIsEnabled(GL_BLEND), depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE),
                  scissor = glIsEnabled(GL_SCISSOR_TEST);

  const int width = static_cast<int>(data.DisplaySize.x), height = static_cast<int>(data.DisplaySize.y);
  glViewport(0, 0, width, height);
  glEnable(GL_BLEND);
  // Colour uses straight alpha, while the alpha channel accumulates coverage: 0.5 drawn over 0.5
  // gives 0.5 + 0.5 * 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_SCISSOR_TEST);
  glUseProgram(g.program);
  glUniform2f(g.screen, data.DisplaySize.x, data.DisplaySize.y);
  glUniform1i(g.image, 0);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  // The element buffer binding is part of the vertex array, so it must follow glBindVertexArray.
  // For the same reason it is not saved separately: rebinding the previous array brings its own
  // back.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    if (list.VtxBuffer.Size == 0) continue;
    glBufferData(GL_ARRAY_BUFFER, list.VtxBuffer.Size * static_cast<GLsizeiptr>(sizeof(ImDrawVert)), list.VtxBuffer.Data,
                 GL_STREAM_DRAW);
    // Each list replaces the contents of both buffers, so its indices and IdxOffset count from the
    // start of its own data.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, list.IdxBuffer.Size * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                 list.IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.ElemCount == 0) continue;
      const ImVec4 clip = cmd.ClipRect;
      // An empty or inverted clip shows nothing, and glScissor rejects negative sizes.
      if (clip.z <= clip.x || clip.w <= clip.y) continue;
      // Clip rectangles count y from the top, the scissor box from the bottom: with height 1080
      // and a clip from 100 to 300, the box starts at 780 and is 200 high.
      glScissor(static_cast<GLint>(clip.x), static_cast<GLint>(height - clip.w), static_cast<GLsizei>(clip.z - clip.x),
                static_cast<GLsizei>(clip.w - clip.y));
      // textureFor runs before the bind it feeds, so the binding a first load leaves behind is
      // overwritten here.
      glBindTexture(GL_TEXTURE_2D, textureFor(cmd.TextureId));
      // VtxOffset stays 0: the overlay does not claim ImGuiBackendFlags_RendererHasVtxOffset,
      // and OpenGL ES has no base-vertex draws.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                     sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)));
    }
  }

  glUseProgram(static_cast<GLuint>(lastProgram));
  glBindVertexArray(static_cast<GLuint>(lastVao));
  // The array buffer binding is not vertex array state, so it needs its own restore.
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(lastArray));
  // Still on unit 0, where this binding was read; switching the active unit first would put it on
  // the wrong one.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(lastTexture));
  glActiveTexture(static_cast<GLenum>(lastActive));
  glViewport(lastViewport[0], lastViewport[1], lastViewport[2], lastViewport[3]);
  glScissor(lastScissor[0], lastScissor[1], lastScissor[2], lastScissor[3]);
  glBlendFuncSeparate(static_cast<GLenum>(lastBlendSrc), static_cast<GLenum>(lastBlendDst),
                      static_cast<GLenum>(lastBlendSrcA), static_cast<GLenum>(lastBlendDstA));
  auto restore = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
  restore(GL_BLEND, blend);
  restore(GL_DEPTH_TEST, depth);
  restore(GL_CULL_FACE, cull);
  restore(GL_SCISSOR_TEST, scissor);
}

}  // namespace ql
