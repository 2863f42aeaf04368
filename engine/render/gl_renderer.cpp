/*
 * Draws one frame per RenderFrame call: targets are brought to size, the scene's DrawList is built
 * and its instances uploaded once, then the shadow map, ripples, opaque, water, sky, transparent
 * and sprite passes run in that order, and a multisampled frame is resolved at the end. The passes
 * share GL state (bound framebuffer, culling, blending, depth mask, texture units), so each one
 * sets what it needs and moving one means rechecking its neighbours. GPU objects live in Impl and
 * are cached across frames: meshes by id and version, textures by path. A GL context must be
 * current for construction, drawing, reading back and destruction.
 */
#include "engine/render/gl_renderer.h"

#include "engine/platform/gl.h"
#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/light.h"

namespace ql {
namespace {

// Joins the parts into one string before compiling, so a part holding the #version line has to
// come first. A compile error is logged, not thrown, and the shader name is returned either way;
// the link step then reports its own failure under the same name.
GLuint Compile(GLenum kind, std::initializer_list<const char*> sources, const char* name) {
  GLuint s = glCreateShader(kind);
  std::string text;
  for (const char* part : sources) text += part;
  text = platform::PortableShader(text);
  const char* source = text.c_str();
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error("Shader {} does not compile: {}", name, log);
  }
  return s;
}

// The vertex shader is one string, while the fragment shader may be several parts, which lets
// surface and water share their common code. Like Compile, it logs a failure and still returns the
// program name.
GLuint Link(const char* vs, std::initializer_list<const char*> fs, const char* name) {
  GLuint p = glCreateProgram();
  GLuint v = Compile(GL_VERTEX_SHADER, {vs}, name), f = Compile(GL_FRAGMENT_SHADER, fs, name);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Deleting an attached shader only marks it; GL frees it together with the program, so no shader
  // names need to be kept.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error("Shader {} does not link: {}", name, log);
  }
  return p;
}

// A linked program with its uniform locations looked up once by name.
struct Program {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> locations;
  // A name the linked program does not use gives -1, which is cached like any other location. The
  // glUniform calls ignore -1, so setFrame can send the same list to programs that read only part
  // of it.
  GLint operator[](const char* name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    const GLint loc = glGetUniformLocation(id, name);
    locations.emplace(name, loc);
    return loc;
  }
};

// GL objects of one Mesh. `version` is the mesh version last uploaded and `lastFrame` the frame
// that last drew it; Upload compares the first and EvictUnused the second.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::uint32_t version = 0;
  std::uint64_t lastFrame = 0;
};

// Sets uniforms on the program in use, so `p` must already be bound with glUseProgram. Surfaces,
// water and sprites all go through here, which keeps their fog the same.
void SetFogUniforms(Program& p, const RenderSettings& s, const Vec3& cameraPos) {
  glUniform3fv(p["uCameraPos"], 1, glm::value_ptr(cameraPos));
  glUniform1i(p["uFog"], s.fog ? 1 : 0);
  glUniform2f(p["uFogRange"], s.fogStart, s.fogEnd);
  glUniform3f(p["uFogColor"], s.fogColor.r, s.fogColor.g, s.fogColor.b);
}

}  // namespace

// GL state that outlives a frame. Zero stands for "not created" in the object names, and the
// Ensure functions and DeleteTargets rely on it.
struct GlRenderer::Impl {
  Program surface, water, shadow, sky, sprite, ripple;
  // An empty vertex array, with no attributes enabled. Core profile GL refuses to draw without a
  // bound one, so the sky and the ripples use it for their three vertices that need no buffer.
  GLuint skyVao = 0;
  GLuint rippleFbo = 0, rippleTex = 0;
  double ripplePhase = -1;  // of the texture's last redraw; < 0: never drawn
  GLuint spriteVao = 0, spriteVbo = 0;
  // Size in bytes, not sprites, of the storage behind spriteVbo; instanceCapacity counts the same
  // way for instanceVbo.
  std::size_t spriteCapacity = 0;
  GLuint instanceVbo = 0;  // the frame's DrawInstances
  std::size_t instanceCapacity = 0;
  // Targets: multisampled colour and depth, resolved into a texture.
  GLuint msFbo = 0, msColor = 0, msDepth = 0;
  // The single-sampled target. Its depth buffer is used when the frame is drawn straight into it;
  // after multisampling only colour is copied here.
  GLuint resolveFbo = 0, resolveColor = 0, resolveDepth = 0;
  int targetW = 0, targetH = 0, samples = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  GLuint whiteTex = 0;
  std::unordered_map<std::uint64_t, GpuMesh> meshes;
  std::unordered_map<std::string, GLuint> textures;
  std::uint64_t frame = 0;

  // Builds the resolve target at this size and, for more than one sample, the multisampled target
  // beside it. Framebuffer 0 is bound when it returns from a rebuild, so callers bind their own
  // afterwards.
  void EnsureTargets(int w, int h, int wantSamples) {
    if (w == targetW && h == targetH && wantSamples == samples && resolveFbo) return;
    DeleteTargets();
    targetW = w;
    targetH = h;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // The driver's limit caps the request: asking for 8 where GL_MAX_SAMPLES is 4 gives 4.
    samples = std::min(wantSamples, static_cast<int>(maxSamples));
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glGenTextures(1, &resolveColor);
    glBindTexture(GL_TEXTURE_2D, resolveColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
    glGenRenderbuffers(1, &resolveDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::Error("The render target is incomplete");
    // With 0 or 1 samples msFbo stays 0, and RenderFrame draws directly into the final
    // framebuffer.
    if (samples > 1) {
      glGenFramebuffers(1, &msFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
      glGenRenderbuffers(1, &msColor);
      glBindRenderbuffer(GL_RENDERBUFFER, msColor);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
      glGenRenderbuffers(1, &msDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Warning("Multisampled target unavailable; drawing without it");
        glDeleteFramebuffers(1, &msFbo);
        glDeleteRenderbuffers(1, &msColor);
        glDeleteRenderbuffers(1, &msDepth);
        msFbo = msColor = msDepth = 0;
        // Zero samples makes RenderFrame choose the final framebuffer as its draw target, so a
        // driver that rejects the multisampled one still gives a picture, with plain edges.
        samples = 0;
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // The names are zeroed after deletion, so this can run before the first build, where nothing
  // exists yet, and again from the destructor.
  void DeleteTargets() {
    if (msFbo) glDeleteFramebuffers(1, &msFbo);
    if (msColor) glDeleteRenderbuffers(1, &msColor);
    if (msDepth) glDeleteRenderbuffers(1, &msDepth);
    if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
    if (resolveColor) glDeleteTextures(1, &resolveColor);
    if (resolveDepth) glDeleteRenderbuffers(1, &resolveDepth);
    msFbo = msColor = msDepth = resolveFbo = resolveColor = resolveDepth = 0;
  }

  // Makes a square depth texture and a framebuffer with no colour attachment. An existing map of
  // another size is deleted first, and `shadowSize` then serves the viewport, the texel snapping
  // and the shader's texel step.
  void EnsureShadowMap(int size) {
    if (shadowTex && size == shadowSize) return;
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    shadowSize = size;
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Turns lookups into depth comparisons: a sample gives 1 where the reference depth is at most
    // the stored one (lit) and 0 where it is deeper. With the linear filter above, GL may blend
    // the results of neighbouring texels, which softens the edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    const GLenum none = GL_NONE;  // glDrawBuffer is not in OpenGL ES
    // The framebuffer has depth alone, so drawing and reading colour are both switched off; GL 3.3
    // can otherwise report it incomplete.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // Created on first use, so scenes without water never allocate it. The single-channel texture
  // repeats in both directions, so it can tile over a surface of any size.
  void EnsureRipples() {
    if (rippleTex) return;
    const int size = gl_shaders::kRippleSize;
    glGenTextures(1, &rippleTex);
    glBindTexture(GL_TEXTURE_2D, rippleTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glGenFramebuffers(1, &rippleFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, rippleFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rippleTex, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::Error("The water's ripple target is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // Redraws the ripple texture for this phase (time x wave speed) of the points' sway, unless
  // it was drawn for a phase close enough.
  void DrawRipples(double phase) {
    EnsureRipples();
    // The threshold is in phase, not seconds, so a higher wave speed reaches it sooner and redraws
    // more often. The absolute difference also catches time going back: a drop from near 3600 to 0
    // is far over the threshold and redraws at once.
    if (ripplePhase >= 0 &&
        std::abs(phase - ripplePhase) < 1.0 / gl_shaders::kRippleRedrawsPerSecond)
      return;
    ripplePhase = phase;
    constexpr int kCells = gl_shaders::kRippleCells;
    std::array<float, kCells * kCells * 2> points{};
    for (int y = 0; y < kCells; ++y) {
      for (int x = 0; x < kCells; ++x) {
        // A fixed pseudo-random sway offset per cell, then the sway itself.
        const double hx = std::abs(std::fmod(std::sin(x * 127.1 + y * 311.7) * 43758.5453, 1.0));
        // The fractional part of a large sine gives a value from 0 up to 1 that depends on x and y
        // alone, so a cell gets the same offset at each redraw and only `phase` moves its point.
        const double hy = std::abs(std::fmod(std::sin(x * 269.5 + y * 183.3) * 43758.5453, 1.0));
        const std::size_t i = static_cast<std::size_t>(y * kCells + x) * 2;
        // The offset becomes a starting angle within a full turn. The sine then swings the
        // coordinate between 0.5 - 0.4 = 0.1 and 0.5 + 0.4 = 0.9, so it never reaches 0 or 1.
        points[i] = static_cast<float>(0.5 + 0.4 * std::sin(phase * 0.9 + 6.2831853 * hx));
        points[i + 1] = static_cast<float>(0.5 + 0.4 * std::sin(phase * 0.9 + 6.2831853 * hy));
      }
    }
    // Leaves this framebuffer, its viewport and the disabled tests in place. RenderFrame therefore
    // runs it before binding the frame's own target and setting those states again.
    glBindFramebuffer(GL_FRAMEBUFFER, rippleFbo);
    glViewport(0, 0, gl_shaders::kRippleSize, gl_shaders::kRippleSize);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(ripple.id);
    glUniform2fv(ripple["uPoints"], kCells * kCells, points.data());
    glUniform1f(ripple["uSize"], static_cast<float>(gl_shaders::kRippleSize));
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }

  // Returns the mesh's GL objects, sending vertices and indices only when the mesh is new here or
  // its version has changed. Marking `lastFrame` before the early return keeps a mesh that is
  // drawn but unchanged from being evicted.
  GpuMesh& Upload(const Mesh& mesh) {
    GpuMesh& g = meshes[mesh.Id()];
    g.lastFrame = frame;
    if (g.vao && g.version == mesh.Version()) return g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
    }
    // The vertex array must be bound first: it records the index buffer binding and the attribute
    // pointers set below, so drawing later needs only the vertex array.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    // A divisor of 1 advances these attributes once per instance instead of once per vertex. The
    // loop needs the instance locations to be contiguous from the model to the shade colour. Their
    // pointers are not set here, since they depend on the batch; DrawBatch sets them before each
    // draw.
    for (int i = gl_shaders::kInstanceModel; i <= gl_shaders::kInstanceShadeColor; ++i) {
      glEnableVertexAttribArray(static_cast<GLuint>(i));
      glVertexAttribDivisor(static_cast<GLuint>(i), 1);
    }
    g.version = mesh.Version();
    return g;
  }

  // Sends the instances of all passes at once, so it has to run after DrawList::Build and before
  // the first DrawBatch of the frame.
  void UploadInstances(const std::vector<DrawInstance>& instances) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const std::size_t bytes = instances.size() * sizeof(DrawInstance);
    if (bytes > instanceCapacity) {
      // Grows to at least double, so a slowly rising count does not reallocate each frame: with
      // room for 1000 bytes, a need of 1100 gives 2000 and a need of 5000 gives 5000. The buffer
      // keeps its name when its storage is replaced.
      instanceCapacity = std::max(bytes, instanceCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr,
                   GL_STREAM_DRAW);
    }
    if (bytes > 0)
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
  }

  // Binds the batch's mesh with its instances' attributes, and draws them in one call.
  void DrawBatch(const ql::DrawBatch& b) {
    GpuMesh& g = Upload(*b.mesh);
    glBindVertexArray(g.vao);
    // Upload may have left the mesh's own vertex buffer bound, and glVertexAttribPointer records
    // whichever buffer is bound at the call, so the instance buffer is bound again here.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // GL 3.3 and WebGL 2 have no draw call that takes a first instance, so the attribute pointers
    // themselves start at the batch's first instance and are set again for each batch.
    const std::size_t base = static_cast<std::size_t>(b.firstInstance) * sizeof(DrawInstance);
    auto at = [base](std::size_t offset) { return reinterpret_cast<void*>(base + offset); };
    constexpr auto stride = static_cast<GLsizei>(sizeof(DrawInstance));
    // A vertex attribute holds at most four floats, so a matrix takes one location per column:
    // four for the model and, below, three for the normal matrix.
    for (GLuint c = 0; c < 4; ++c) {
      glVertexAttribPointer(static_cast<GLuint>(gl_shaders::kInstanceModel) + c, 4, GL_FLOAT,
                            GL_FALSE, stride, at(offsetof(DrawInstance, model) + c * sizeof(Vec4)));
    }
    for (GLuint c = 0; c < 3; ++c) {
      glVertexAttribPointer(static_cast<GLuint>(gl_shaders::kInstanceNormalMatrix) + c, 3, GL_FLOAT,
                            GL_FALSE, stride,
                            at(offsetof(DrawInstance, normalMatrix) + c * sizeof(glm::vec3)));
    }
    glVertexAttribPointer(static_cast<GLuint>(gl_shaders::kInstanceColor), 4, GL_FLOAT, GL_FALSE,
                          stride, at(offsetof(DrawInstance, color)));
    glVertexAttribPointer(static_cast<GLuint>(gl_shaders::kInstanceShadeColor), 4, GL_FLOAT,
                          GL_FALSE, stride, at(offsetof(DrawInstance, shadeColor)));
    // The index start is passed as a byte offset into the bound index buffer: firstIndex 36
    // becomes 36 x 4 = 144.
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(b.range.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<std::size_t>(b.range.firstIndex) *
                                                    sizeof(std::uint32_t)),
                            static_cast<GLsizei>(b.instanceCount));
  }

  void EvictUnused() {
    // Meshes not drawn for a while (destroyed, or out of sight) give their buffers back.
    for (auto it = meshes.begin(); it != meshes.end();) {
      // RenderFrame calls this every 120th frame, so a mesh goes at the first such check more than
      // 300 frames after its last draw. One last drawn at frame 100 survives the check at 360 (260
      // frames) and goes at 480 (380). If it is drawn again, Upload recreates it.
      if (frame - it->second.lastFrame > 300) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Loads a texture on first use and keeps it until the renderer is destroyed. A file that cannot
  // be read is cached as 0, so the warning comes once and the file is not tried again. Loading
  // binds the new texture to the active unit, which is unit 0 when setLook calls.
  GLuint Texture(const std::string& path, const std::string& root) {
    auto it = textures.find(path);
    if (it != textures.end()) return it->second;
    const std::string full =
        root.empty() || (!path.empty() && path[0] == '/') ? path : root + "/" + path;
    int w = 0, h = 0, n = 0;
    // Image rows are stored from the top while GL's first row is the bottom of the texture, hence
    // the flip. The flag is global to stb_image, so it affects later loads elsewhere as well.
    stbi_set_flip_vertically_on_load(1);
    // The last argument forces four channels whatever the file has, which matches the GL_RGBA
    // upload below and keeps rows a multiple of 4 bytes, as GL's default unpack alignment expects.
    unsigned char* data = stbi_load(full.c_str(), &w, &h, &n, 4);
    GLuint tex = 0;
    if (!data) {
      Log::Warning("Texture \"{}\" could not be read ({}); drawing without it", full,
                   stbi_failure_reason());
    } else {
      glGenTextures(1, &tex);
      glBindTexture(GL_TEXTURE_2D, tex);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      stbi_image_free(data);
    }
    textures.emplace(path, tex);
    return tex;
  }
};

// Builds the programs and the buffers whose layout never changes. Frame targets wait for the first
// RenderFrame, when the size is known.
GlRenderer::GlRenderer(GlRendererOptions options)
    : impl_(std::make_unique<Impl>()), options_(std::move(options)) {
  using namespace gl_shaders;
  impl_->surface.id = Link(kSurfaceVertex, {kVersion, kSurfaceCommon, kSurfaceFragment}, "surface");
  impl_->water.id = Link(kSurfaceVertex, {kVersion, kSurfaceCommon, kWaterFragment}, "water");
  impl_->shadow.id = Link(kShadowVertex, {kShadowFragment}, "shadow");
  impl_->sky.id = Link(kSkyVertex, {kSkyFragment}, "sky");
  impl_->sprite.id = Link(kSpriteVertex, {kSpriteFragment}, "sprite");
  impl_->ripple.id = Link(kRippleVertex, {kRippleFragment}, "ripple");
  glGenVertexArrays(1, &impl_->skyVao);
  glGenVertexArrays(1, &impl_->spriteVao);
  glGenBuffers(1, &impl_->spriteVbo);
  glGenBuffers(1, &impl_->instanceVbo);
  glBindVertexArray(impl_->spriteVao);
  glBindBuffer(GL_ARRAY_BUFFER, impl_->spriteVbo);
  glEnableVertexAttribArray(0);
  // The pointers record spriteVbo now, while it has no storage yet. RenderFrame only replaces the
  // storage under the same name, so this layout is never set again.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                        reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                        reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                        reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
  glBindVertexArray(0);
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &impl_->whiteTex);
  glBindTexture(GL_TEXTURE_2D, impl_->whiteTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  impl_->EnsureShadowMap(std::max(options_.shadowMapSize, 256));
}

// Deletes what the constructor and the frames created, so the context must outlive the renderer.
// GL ignores the name 0 in the delete calls, which covers objects that were never made.
GlRenderer::~GlRenderer() {
  Impl& m = *impl_;
  for (GLuint p : {m.surface.id, m.water.id, m.shadow.id, m.sky.id, m.sprite.id, m.ripple.id})
    glDeleteProgram(p);
  if (m.rippleFbo) glDeleteFramebuffers(1, &m.rippleFbo);
  if (m.rippleTex) glDeleteTextures(1, &m.rippleTex);
  glDeleteVertexArrays(1, &m.skyVao);
  glDeleteVertexArrays(1, &m.spriteVao);
  glDeleteBuffers(1, &m.spriteVbo);
  glDeleteBuffers(1, &m.instanceVbo);
  glDeleteTextures(1, &m.whiteTex);
  for (auto& [id, g] : m.meshes) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  for (auto& [path, tex] : m.textures) {
    if (tex) glDeleteTextures(1, &tex);
  }
  m.DeleteTargets();
  glDeleteFramebuffers(1, &m.shadowFbo);
  glDeleteTextures(1, &m.shadowTex);
}

// Only stores the size; the next RenderFrame rebuilds the targets. The minimum of 1 keeps the
// aspect ratio from dividing by zero when a window is minimised to nothing.
void GlRenderer::SetTargetSize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

void GlRenderer::RenderFrame(World& world) {
  Impl& m = *impl_;
  // Counted before any upload, so `lastFrame` never exceeds `frame` and the unsigned subtraction
  // in EvictUnused cannot wrap.
  ++m.frame;
  stats_ = {};
  RenderScene& scene = RenderScene::Of(world);
  scene.SetScreenSize(width_, height_);
  m.EnsureTargets(width_, height_, options_.msaaSamples);
  const RenderSettings& settings = scene.Settings();
  // Where the finished frame goes, and where it is drawn (multisampled, then resolved there).
  const GLuint frameFbo = options_.drawToWindow ? 0 : m.resolveFbo;
  const GLuint drawFbo = m.samples > 1 ? m.msFbo : frameFbo;

  Camera* camera = scene.MainCamera();
  // Without a camera there is nothing to build a draw list from: the frame is one flat colour and
  // the statistics stay at zero.
  if (!camera) {
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    glViewport(0, 0, width_, height_);
    glClearColor(0.08f, 0.09f, 0.11f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return;
  }

  DirectionalLight* light = scene.Light();
  const bool shadows = light && light->Shadows() && light->ShadowStrength() > 0;
  drawList_.SetBatching(options_.batchDraws);
  // Both settings go in before Build, which uses them while preparing the frame. A shadow distance
  // of 0 is passed when no shadows are wanted.
  drawList_.SetShadowMapSize(m.shadowSize);
  drawList_.Build(world, *camera, static_cast<float>(width_) / static_cast<float>(height_),
                  shadows ? light->ShadowDistance() : 0);
  const ViewSetup& view = drawList_.View();
  const Mat4 viewProj = view.projection * view.view;
  m.UploadInstances(drawList_.Instances());

  // ---- light ----
  Vec3 lightDir = light ? light->Direction() : glm::normalize(Vec3(0.3f, -1, 0.5f));
  // A direction of almost no length cannot be normalised without dividing by about zero, so it
  // becomes straight down. With no light at all the direction is still valid, while the intensity
  // of 0 makes the light colour black.
  if (glm::dot(lightDir, lightDir) < 1e-8f) lightDir = Vec3(0, -1, 0);
  lightDir = glm::normalize(lightDir);
  const Color lc = light ? light->LightColor() : Color{0, 0, 0, 1};
  const float li = light ? light->Intensity() : 0;
  const Vec3 lightColor(lc.r * li, lc.g * li, lc.b * li);
  Mat4 lightViewProj(1);
  const float radius = std::max(view.shadowRadius, 1.0f);
  if (shadows) {
    // lookAt breaks down when the up vector is parallel to the view direction, so a nearly
    // vertical light uses Z as up instead of Y.
    const Vec3 up = std::abs(lightDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Vec3 centre = view.shadowCentre;
    // The light's eye sits two radii before the centre. With a radius of 20 it is 40 away, the
    // shadow sphere covers depths 20 to 60, and the range of 0.1 to 80 leaves room on both sides.
    const Mat4 lv = glm::lookAt(centre - lightDir * radius * 2.0f, centre, up);
    Mat4 lp = glm::ortho(-radius, radius, -radius, radius, 0.1f, radius * 4.0f);
    // Snap to whole texels so shadows do not crawl as the camera moves.
    Vec4 origin = lp * lv * Vec4(0, 0, 0, 1);
    const float half = static_cast<float>(m.shadowSize) * 0.5f;
    // The world origin's place in the map, in texels. With a size of 1024, `half` is 512: an
    // origin at 0.3 lands on texel 153.6, rounds to 154, and the projection shifts by 0.4 / 512.
    // World points then keep their place within a texel as the centre moves.
    const Vec2 texel = Vec2(origin) * half;
    const Vec2 offset = (glm::round(texel) - texel) / half;
    lp = glm::translate(Mat4(1), Vec3(offset, 0)) * lp;
    lightViewProj = lp * lv;

    glBindFramebuffer(GL_FRAMEBUFFER, m.shadowFbo);
    glViewport(0, 0, m.shadowSize, m.shadowSize);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Only faces turned to the light: for closed shapes the nearest depth is theirs anyway,
    // so the map is the same for half the fill. (The light's view does not mirror Z.)
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths away from the light, more on slopes, so a lit surface does not shadow
    // itself through rounding.
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(m.shadow.id);
    glUniformMatrix4fv(m.shadow["uLightViewProj"], 1, GL_FALSE, glm::value_ptr(lightViewProj));
    for (const DrawBatch& b : drawList_.ShadowBatches()) {
      // A mirroring model matrix reverses the winding of its triangles, so the front face is
      // swapped for that batch; otherwise culling would keep the wrong side.
      glFrontFace(b.mirrored ? GL_CW : GL_CCW);
      m.DrawBatch(b);
      stats_.shadowDraws += static_cast<int>(b.instanceCount);
      ++stats_.shadowCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  // ---- the water's ripples, for the first water's speed (the game has one sea) ----
  const float waterTime = static_cast<float>(std::fmod(world.Time().UnscaledTime(), 3600.0));
  // The time wraps each hour because a float grows coarser as it rises; below 3600 its steps stay
  // around 0.0002 seconds. Ripples are drawn before the frame's target is bound, as they switch
  // framebuffer and viewport.
  if (!drawList_.Water().empty())
    m.DrawRipples(static_cast<double>(waterTime) * drawList_.Water().front()->look.waveSpeed);

  // ---- clear ----
  glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
  // The shadow and ripple passes set viewports of their own sizes, so the frame's is set again.
  // The depth mask below matters to the clear too: glClear leaves depth untouched while the mask
  // is off.
  glViewport(0, 0, width_, height_);
  const Color bg = view.background;
  glClearColor(bg.r, bg.g, bg.b, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // ---- surfaces ----
  glEnable(GL_DEPTH_TEST);
  // Less-or-equal lets the sky pass where the depth buffer still holds the cleared value 1; a
  // strict test would reject it there.
  glDepthFunc(GL_LEQUAL);
  // The view mirrors Z, so outward faces wind clockwise on screen.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Texture units are fixed for the frame: 0 for a draw's own texture, 1 for the shadow map, 2 for
  // the ripples. Unit 0 is made active again because Texture and setLook bind to the active one.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, m.shadowTex);
  glActiveTexture(GL_TEXTURE0);

  // Puts a program in use and gives it the values that hold for the whole frame. Uniforms belong
  // to a program, so surface and water each need this, and it must come before setLook or any
  // per-batch uniform.
  auto setFrame = [&](Program& p) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p["uViewProj"], 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(p["uLightViewProj"], 1, GL_FALSE, glm::value_ptr(lightViewProj));
    glUniform3fv(p["uLightDir"], 1, glm::value_ptr(lightDir));
    glUniform3fv(p["uLightColor"], 1, glm::value_ptr(lightColor));
    glUniform3f(p["uAmbient"], settings.ambientColor.r, settings.ambientColor.g,
                settings.ambientColor.b);
    glUniform1i(p["uShadows"], shadows ? 1 : 0);
    glUniform1f(p["uShadowStrength"],
                light ? glm::clamp(light->ShadowStrength(), 0.0f, 1.0f) : 0.0f);
    glUniform1i(p["uShadowMap"], 1);
    glUniform1f(p["uShadowTexel"], 1.0f / static_cast<float>(m.shadowSize));
    glUniform1i(p["uTexture"], 0);
    SetFogUniforms(p, settings, view.cameraPosition);
  };
  auto drawBatch = [&](const DrawBatch& b) {
    // The reverse of the shadow pass, since this view mirrors Z and the light's does not.
    glFrontFace(b.mirrored ? GL_CCW : GL_CW);
    m.DrawBatch(b);
    stats_.meshDraws += static_cast<int>(b.instanceCount);
    ++stats_.meshCalls;
  };
  // Sends what a batch has in common; model matrices and colours come from the instances instead.
  // Lit gives mode 0, Unlit 1 and Transparent 2. A texture that failed to load counts as none and
  // gets the white one.
  auto setLook = [&](Program& p, const ResolvedLook& look) {
    glUniform1i(p["uMode"], look.shader == ShaderKind::Unlit         ? 1
                            : look.shader == ShaderKind::Transparent ? 2
                                                                     : 0);
    glUniform1i(p["uHasShade"], look.hasShadeColor ? 1 : 0);
    glUniform1f(p["uGloss"], look.gloss);
    GLuint tex =
        look.texture && !look.texture->empty() ? m.Texture(*look.texture, options_.textureRoot) : 0;
    glUniform1i(p["uHasTexture"], tex ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, tex ? tex : m.whiteTex);
  };

  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  if (!drawList_.OpaqueBatches().empty()) {
    setFrame(m.surface);
    for (const DrawBatch& b : drawList_.OpaqueBatches()) {
      setLook(m.surface, b.first->look);
      drawBatch(b);
    }
  }
  if (!drawList_.WaterBatches().empty()) {
    setFrame(m.water);
    glUniform1i(m.water["uRipples"], 2);
    glUniform1f(m.water["uRippleCells"], static_cast<float>(gl_shaders::kRippleCells));
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, m.rippleTex);
    glActiveTexture(GL_TEXTURE0);
    for (const DrawBatch& b : drawList_.WaterBatches()) {
      const ResolvedLook& look = b.first->look;
      // Water takes its colours from uniforms and skips setLook. That works because each water
      // batch holds a single draw.
      glUniform4fv(m.water["uColor"], 1, glm::value_ptr(look.color));
      glUniform4fv(m.water["uFoamColor"], 1, glm::value_ptr(look.foamColor));
      glUniform1f(m.water["uWaveScale"], look.waveScale);
      glUniform1f(m.water["uPhase"], waterTime * look.waveSpeed);
      drawBatch(b);
    }
  }
  // ---- sky, behind everything: only the pixels left at the far plane are shaded ----
  const Material* sky = settings.skyMaterial.get();
  if (view.clearWithSky && sky) {
    // A plain sky uses `_Color` for all three bands, or the camera's background without it. Once
    // one of the band colours is set, `_Color` no longer counts: a missing horizon falls back to
    // the fog colour, and a missing top or bottom to the horizon. With only `_TopColor` set, the
    // lower sky is fog coloured.
    Color top = sky->GetColor("_Color", bg), horizon = top, bottom = top;
    if (sky->HasColor("_TopColor") || sky->HasColor("_HorizonColor") ||
        sky->HasColor("_BottomColor")) {
      horizon = sky->GetColor("_HorizonColor", settings.fogColor);
      top = sky->GetColor("_TopColor", horizon);
      bottom = sky->GetColor("_BottomColor", horizon);
    }
    // The sky writes no depth, and culling is off so the winding of its triangle does not matter.
    // Both are restored for the passes that follow.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(m.sky.id);
    const Mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(m.sky["uInvViewProj"], 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3f(m.sky["uTop"], top.r, top.g, top.b);
    glUniform3f(m.sky["uHorizon"], horizon.r, horizon.g, horizon.b);
    glUniform3f(m.sky["uBottom"], bottom.r, bottom.g, bottom.b);
    glBindVertexArray(m.skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
  }

  if (!drawList_.TransparentBatches().empty()) {
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: drawing alpha 0.5 over 1
    // gives 0.5 + 1 x 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces test depth but do not write it, so one cannot hide another or the
    // sprites drawn later; their far to near order does the layering.
    glDepthMask(GL_FALSE);
    setFrame(m.surface);
    for (const DrawBatch& b : drawList_.TransparentBatches()) {
      setLook(m.surface, b.first->look);
      drawBatch(b);
    }
  }
  glFrontFace(GL_CW);

  // ---- sprites ----
  const auto& sprites = drawList_.Sprites();
  if (!sprites.empty()) {
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    // Sprites are visible from both sides, so their winding need not be tracked.
    glDisable(GL_CULL_FACE);
    glUseProgram(m.sprite.id);
    glUniformMatrix4fv(m.sprite["uViewProj"], 1, GL_FALSE, glm::value_ptr(viewProj));
    SetFogUniforms(m.sprite, settings, view.cameraPosition);
    glBindVertexArray(m.spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.spriteVbo);
    const std::size_t bytes = sprites.size() * sizeof(SpriteVertex);
    if (bytes > m.spriteCapacity) {
      m.spriteCapacity = std::max(bytes, m.spriteCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.spriteCapacity), nullptr,
                   GL_STREAM_DRAW);
    }
    // All sprites go up in one upload; each batch below then draws its own range of vertices, in
    // the list's far to near order.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), sprites.data());
    for (const SpriteBatch& b : drawList_.SpriteBatches()) {
      if (b.blend == SpriteBlend::Additive) {
        // With both factors at one, alpha does not scale the colour that is added. The shader is
        // told through uAdditive, so the two settings must agree.
        glBlendFunc(GL_ONE, GL_ONE);
      } else {
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      }
      glUniform1i(m.sprite["uShape"], static_cast<int>(b.shape));
      glUniform1i(m.sprite["uAdditive"], b.blend == SpriteBlend::Additive ? 1 : 0);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex),
                   static_cast<GLsizei>(b.vertexCount));
      ++stats_.spriteBatches;
      stats_.sprites += static_cast<int>(b.vertexCount / 6);
    }
  }
  // Leaves depth writes on and blending off, so the next frame's clear reaches the depth buffer
  // even on the path without a camera.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);

  // ---- resolve ----
  if (drawFbo != frameFbo) {
    // Averages the samples into the final framebuffer. Source and destination rectangles are equal
    // because a multisampled blit cannot scale, and depth is left behind as nothing later reads
    // it.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameFbo);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (m.frame % 120 == 0) m.EvictUnused();
}

// Copies the last frame into whichever draw framebuffer the caller has bound, stretched to the
// given size. It does nothing before the first frame, or when frames go straight to the window.
void GlRenderer::Present(int width, int height) const {
  if (!impl_->resolveFbo || options_.drawToWindow) return;
  GLint drawFbo = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->resolveFbo);
  // An equal size copies pixels exactly; any other size is smoothed.
  glBlitFramebuffer(0, 0, impl_->targetW, impl_->targetH, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                    width == impl_->targetW && height == impl_->targetH ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(drawFbo));
}

// Gives the last frame as RGBA bytes, top row first, at the size it was drawn, even if
// SetTargetSize has been called since. Empty before the first frame. When drawing to the window,
// call it before the swap, after which the back buffer's contents are undefined. The caller's read
// binding is restored.
std::vector<std::uint8_t> GlRenderer::ReadPixels() const {
  if (!impl_->resolveFbo) return {};
  GLint readFbo = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, options_.drawToWindow ? 0 : impl_->resolveFbo);
  std::vector<std::uint8_t> out = ReadFramebufferPixels(impl_->targetW, impl_->targetH);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
  return out;
}

// Reads from the bound read framebuffer, starting at its lower left corner. A width or height of
// zero or less gives an empty result without touching GL.
std::vector<std::uint8_t> ReadFramebufferPixels(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  std::vector<std::uint8_t> pixels(w * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL rows run bottom-up; images top-down.
  std::vector<std::uint8_t> flipped(pixels.size());
  for (std::size_t y = 0; y < h; ++y) {
    // Output row y comes from GL row h - 1 - y: with three rows, 0 takes 2, 1 takes 1 and 2 takes
    // 0.
    std::copy_n(&pixels[(h - 1 - y) * w * 4], w * 4, &flipped[y * w * 4]);
  }
  for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;  // screenshots are opaque
  return flipped;
}

}  // namespace ql
