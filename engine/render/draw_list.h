// DrawList: one frame's draws for one camera, prepared on the CPU without touching the GPU —
// renderers collected, materials and overrides resolved into flat values, culled against the
// view, opaque draws sorted near to far and transparent ones far to near, particle and trail
// geometry built facing the camera, and the draws gathered into batches of instances for
// the backend to submit with one call each. The GPU backend only submits it; benchmarks time
// it. Pointers inside are valid until the scene changes (use it within the frame).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_settings.h"

namespace ql {

class RenderScene;
class Camera;
class World;

// Flat shader inputs of one draw (material values with the renderer's overrides applied).
struct ResolvedLook {
  ShaderKind shader = ShaderKind::Lit;
  Vec4 color{1};       // _Color x _MainColor
  Vec4 shadeColor{0};  // _AmbinetColor when set
  bool hasShadeColor = false;
  float gloss = 0;
  Vec4 foamColor{1};
  float waveScale = 14;
  float waveSpeed = 1;
  const std::string* texture = nullptr;  // null or empty: none
};

ResolvedLook ResolveLook(const Material& material, const PropertyOverrides* overrides);

struct MeshDraw {
  const Mesh* mesh = nullptr;
  SubMesh range;
  Mat4 model{1};
  ResolvedLook look;
  bool castShadows = true;
  // What the shadow map draws of it: its coarse twin where the shape spans only a few of the
  // map's texels (the filtered lookups blur finer facets away), else the mesh itself.
  const Mesh* shadowMesh = nullptr;
  SubMesh shadowRange;
  bool visible = true;  // inside the view (shadow-only draws are not)
  float depth = 0;      // view depth of the bounds centre
  Vec3 centre{0};
  float radius = 0;
};

// What differs between the instances of one batch, as the vertex shader reads it.
struct DrawInstance {
  Mat4 model{1};
  glm::mat3 normalMatrix{1};  // inverse transpose of the model's 3x3
  Vec4 color{1};
  Vec4 shadeColor{0};
};

// Draws of one mesh range with one look (all but the colours) and one winding, submitted as
// one instanced call: Instances()[firstInstance, firstInstance + instanceCount).
struct DrawBatch {
  const Mesh* mesh = nullptr;
  SubMesh range;
  const MeshDraw* first = nullptr;  // the nearest of them, whose look the batch takes
  bool mirrored = false;            // a model matrix of negative determinant (winding flips)
  std::uint32_t firstInstance = 0;
  std::uint32_t instanceCount = 0;
};

enum class SpriteBlend { Alpha, Additive };
// Round soft puff, hard square (confetti), a thin streak along the motion (sparks), a ring.
enum class SpriteShape { Soft, Square, Streak, Ring };

struct SpriteVertex {
  Vec3 position;
  Vec4 color;
  Vec2 uv;  // -1..1 across the sprite
};

struct SpriteBatch {
  SpriteBlend blend = SpriteBlend::Alpha;
  SpriteShape shape = SpriteShape::Soft;
  std::uint32_t firstVertex = 0;
  std::uint32_t vertexCount = 0;  // triangles: 6 per sprite
  float depth = 0;
};

// What renderers see while they add their draws.
class DrawCollector {
 public:
  void AddMesh(const Mesh& mesh, int submesh, const Mat4& model, const Material& material,
               const PropertyOverrides* overrides, bool castShadows);
  // Sprites: call BeginSprites, push vertices, then EndSprites.
  void BeginSprites(SpriteBlend blend, SpriteShape shape);
  std::vector<SpriteVertex>& SpriteVertices() { return sprites_; }
  void EndSprites(const Vec3& depthPoint);

  // A mesh whose bounds' radius on screen is under this (in half screen heights, 0.05 is 24
  // pixels of a 960-pixel window) is drawn with its low-detail twin when it has one.
  static constexpr float kLowDetailScreenRadius = 0.05f;
  // A caster whose bounds' radius is under this many shadow-map texels casts with its twin:
  // the twin's outline then strays under a texel from the round one, inside the blur of the
  // filtered lookups.
  static constexpr float kLowDetailShadowTexels = 16;

  const Vec3& CameraPosition() const { return cameraPosition_; }
  const Vec3& CameraRight() const { return cameraRight_; }
  const Vec3& CameraUp() const { return cameraUp_; }
  const Vec3& CameraForward() const { return cameraForward_; }
  double Time() const { return time_; }

 protected:
  friend class DrawList;
  std::vector<MeshDraw> meshes_;
  std::vector<SpriteVertex> sprites_;
  std::vector<SpriteBatch> spriteBatches_;
  SpriteBatch openBatch_;
  Vec3 cameraPosition_{0}, cameraRight_{1, 0, 0}, cameraUp_{0, 1, 0}, cameraForward_{0, 0, 1};
  Mat4 viewProjection_{1};
  Mat4 view_{1};
  Vec4 frustum_[6];
  Vec3 shadowCentre_{0};
  float shadowRadius_ = 0;
  float lodScale_ = 1;     // screen radius of a unit sphere at unit depth (projection's y scale)
  float shadowTexel_ = 0;  // world units a shadow-map texel spans
  double time_ = 0;
};

struct ViewSetup {
  Mat4 view{1};
  Mat4 projection{1};
  Vec3 cameraPosition{0};
  Vec3 cameraForward{0, 0, 1};
  float nearClip = 0.3f, farClip = 1000;
  bool clearWithSky = true;
  Color background;
  // Shadow volume: a sphere in front of the camera.
  Vec3 shadowCentre{0};
  float shadowRadius = 0;
};

class DrawList : public DrawCollector {
 public:
  // Prepares the frame for this camera at this aspect ratio (width / height).
  void Build(World& world, const Camera& camera, float aspect, float shadowDistance);

  // Off: every draw is a batch of its own (same pixels, one call per draw). On by default.
  void SetBatching(bool on) { batching_ = on; }
  bool Batching() const { return batching_; }
  // Texels along a side of the shadow map the casters are drawn into (1024 by default).
  void SetShadowMapSize(int texels) { shadowMapSize_ = texels; }

  const ViewSetup& View() const { return setup_; }
  // Visible opaque draws (Lit, Unlit), near to far (by the view depth of their centres).
  const std::vector<const MeshDraw*>& Opaque() const { return opaque_; }
  // Visible water draws.
  const std::vector<const MeshDraw*>& Water() const { return water_; }
  // Visible transparent draws, far to near.
  const std::vector<const MeshDraw*>& Transparent() const { return transparent_; }
  // Shadow casters within the shadow volume (visible or not); glass under half opaque casts
  // none.
  const std::vector<const MeshDraw*>& ShadowCasters() const { return casters_; }
  const std::vector<SpriteVertex>& Sprites() const { return sprites_; }
  // Far to near.
  const std::vector<SpriteBatch>& SpriteBatches() const { return spriteBatches_; }

  // The same draws in batches. Opaque draws of one mesh and look are drawn together, in the
  // order of the nearest of each batch, near to far within it: the segmented characters'
  // parts and repeated scenery share a few primitives and materials, so a frame of hundreds
  // of draws takes a few calls. Water and transparent draws keep their order, one a batch.
  // Shadow casters batch by mesh alone (the shadow pass reads nothing else).
  const std::vector<DrawBatch>& OpaqueBatches() const { return opaqueBatches_; }
  const std::vector<DrawBatch>& WaterBatches() const { return waterBatches_; }
  const std::vector<DrawBatch>& TransparentBatches() const { return transparentBatches_; }
  const std::vector<DrawBatch>& ShadowBatches() const { return shadowBatches_; }
  // Every batch's instances, one array for one upload.
  const std::vector<DrawInstance>& Instances() const { return instances_; }

 private:
  // Appends the batches of these draws (in this order) and their instances. `sameBatch`
  // says whether two draws may share a batch.
  enum class Grouping { ByMeshAndLook, OneADraw, ByShadowMesh };
  void Batch(const std::vector<const MeshDraw*>& draws, std::vector<DrawBatch>& out,
             Grouping grouping);

  ViewSetup setup_;
  bool batching_ = true;
  int shadowMapSize_ = 1024;
  std::vector<const MeshDraw*> opaque_, water_, transparent_, casters_;
  std::vector<DrawBatch> opaqueBatches_, waterBatches_, transparentBatches_, shadowBatches_;
  std::vector<DrawInstance> instances_;
  std::vector<std::uint32_t> batchOf_;  // scratch: each draw's batch while batching
};

}  // namespace ql
