/*
 * Build fills in the view, frustum, shadow volume and detail scales first, because the renderers
 * it then calls add their draws through AddMesh and the sprite methods, which read those values.
 * AddMesh culls, picks the mesh detail and resolves the material into a flat look. Build then
 * sorts pointers to the surviving draws into lists, and Batch turns each list into ranges of one
 * shared instance array. Those pointers lead into meshes_, so no mesh may be added once the lists
 * are being filled.
 */
#include "engine/render/draw_list.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "engine/render/renderer.h"

namespace ql {
namespace {

Vec4 ToVec4(const Color& c) {
  return {c.r, c.g, c.b, c.a};
}

// An override wins over the material's own value; null means neither has the name, and the caller
// then keeps its default.
const Color* Find(const Material& m, const PropertyOverrides* o, std::string_view name) {
  if (o) {
    if (const Color* c = o->FindColor(name)) return c;
  }
  return m.FindColor(name);
}

float FindFloat(const Material& m, const PropertyOverrides* o, std::string_view name,
                float fallback) {
  if (o) {
    if (const float* f = o->FindFloat(name)) return *f;
  }
  const float* f = m.FindFloat(name);
  return f ? *f : fallback;
}

// A scale of (-1, 1, 1) gives a determinant of -1 and counts as mirrored; (-1, -1, 1) gives +1 and
// does not, since two flips restore the winding.
bool Mirrored(const Mat4& model) {
  return glm::determinant(glm::mat3(model)) < 0;
}

// Null and empty both mean no texture, so they match each other. Comparing pointers first skips
// the string comparison when both looks come from one material.
bool SameTexture(const std::string* a, const std::string* b) {
  const bool hasA = a && !a->empty(), hasB = b && !b->empty();
  return hasA == hasB && (!hasA || a == b || *a == *b);
}

// Everything the shaders read from a look but its colours, which travel with each instance.
bool SameLookButColours(const ResolvedLook& a, const ResolvedLook& b) {
  // Foam and wave values are not compared: ResolveLook reads them for water only, and water goes
  // one draw a batch without reaching this test. Whether a shade colour is set must match, though
  // its value may differ.
  return a.shader == b.shader && a.hasShadeColor == b.hasShadeColor && a.gloss == b.gloss &&
         SameTexture(a.texture, b.texture);
}

bool SameRange(const Mesh* a, const SubMesh& ar, const Mesh* b, const SubMesh& br) {
  return a == b && ar.firstIndex == br.firstIndex && ar.indexCount == br.indexCount;
}

}  // namespace

ResolvedLook ResolveLook(const Material& material, const PropertyOverrides* overrides) {
  // An empty set of overrides is treated as none, which spares a failed lookup for every property
  // below.
  if (overrides && overrides->Empty()) overrides = nullptr;
  ResolvedLook look;
  look.shader = material.Shader();
  Vec4 color(1);
  if (const Color* c = Find(material, overrides, "_Color")) color = ToVec4(*c);
  // The two tints multiply per channel: _Color (1, 0.5, 0.5, 1) with _MainColor (0.5, 1, 1, 1)
  // gives (0.5, 0.5, 0.5, 1). A missing one counts as white.
  if (const Color* c = Find(material, overrides, "_MainColor")) color *= ToVec4(*c);
  look.color = color;
  if (const Color* c = Find(material, overrides, "_AmbinetColor")) {
    look.shadeColor = ToVec4(*c);
    look.hasShadeColor = true;
  }
  const float defaultGloss = look.shader == ShaderKind::Transparent ? 0.8f : 0.0f;
  look.gloss = FindFloat(material, overrides, "_Glossiness", defaultGloss);
  if (look.shader == ShaderKind::Water) {
    if (const Color* c = Find(material, overrides, "_FoamColor")) look.foamColor = ToVec4(*c);
    look.waveScale = FindFloat(material, overrides, "_WaveScale", 14);
    look.waveSpeed = FindFloat(material, overrides, "_WaveSpeed", 1);
  }
  // This points at the material's own string, so the look must not outlive the material or a
  // change of its texture path.
  if (!material.TexturePath().empty()) look.texture = &material.TexturePath();
  return look;
}

void DrawCollector::AddMesh(const Mesh& mesh, int submesh, const Mat4& model,
                            const Material& material, const PropertyOverrides* overrides,
                            bool castShadows) {
  if (material.Shader() == ShaderKind::Sky) return;  // skies are drawn by the backdrop only
  const SubMesh range = mesh.GetSubMesh(submesh);
  if (range.indexCount == 0) return;
  const Vec3 centre = Vec3(model * Vec4(mesh.BoundsCenter(), 1));
  // The longest column of the model matrix stands for its scale: with a scale of (1, 3, 2), a
  // bounds radius of 2 becomes 6.
  const float scale = std::max(
      {glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
  const float radius = mesh.BoundsRadius() * scale;
  bool visible = true;
  for (const Vec4& plane : frustum_) {
    // The planes have unit normals, so this is a distance in world units. With a radius of 2, a
    // centre 1.5 outside a plane is kept and one 2.5 outside is culled.
    if (glm::dot(Vec3(plane), centre) + plane.w < -radius) {
      visible = false;
      break;
    }
  }
  // The caster test is separate from the view test, because an object out of view can still throw
  // a shadow into it. A shadow radius of 0 turns casting off.
  const bool caster = castShadows && material.Shader() != ShaderKind::Water && shadowRadius_ > 0 &&
                      glm::length(centre - shadowCentre_) < shadowRadius_ + radius;
  if (!visible && !caster) return;
  // The camera looks down negative z in view space, so the sign is flipped to make depth grow
  // ahead of it.
  const float depth = -(view_ * Vec4(centre, 1)).z;
  // Small on screen: the coarse twin (its bounds are the same shape's).
  const Mesh* drawn = &mesh;
  SubMesh drawnRange = range;
  // This is radius * scale / depth < limit without the division. With a scale of 1 and a radius of
  // 0.4, the twin is used at depth 10 (0.4 < 0.5) but not at depth 5 (0.4 > 0.25). The floor on
  // depth keeps the limit positive for casters behind the camera.
  if (const Mesh* coarse = mesh.LowDetail();
      coarse && radius * lodScale_ < kLowDetailScreenRadius * std::max(depth, 1e-3f)) {
    drawn = coarse;
    drawnRange = coarse->GetSubMesh(submesh);
  }
  MeshDraw& d = meshes_.emplace_back();
  d.mesh = drawn;
  d.range = drawnRange;
  // The shadow map takes the coarse twin too where the view does (the shadow is as small).
  d.shadowMesh = drawn;
  d.shadowRange = drawnRange;
  // With a shadow radius of 50 and a 1024 map, a texel spans about 0.098 units, so casters under
  // about 1.56 units in radius switch to the twin.
  if (const Mesh* coarse = mesh.LowDetail();
      coarse && drawn != coarse && caster && radius < kLowDetailShadowTexels * shadowTexel_) {
    d.shadowMesh = coarse;
    d.shadowRange = coarse->GetSubMesh(submesh);
  }
  d.model = model;
  d.look = ResolveLook(material, overrides);
  d.castShadows = caster;
  d.visible = visible;
  d.depth = depth;
  d.centre = centre;
  d.radius = radius;
}

// Only one sprite batch is open at a time; its start is the current end of the shared vertex
// array, so batches must not be nested.
void DrawCollector::BeginSprites(SpriteBlend blend, SpriteShape shape) {
  openBatch_ = {};
  openBatch_.blend = blend;
  openBatch_.shape = shape;
  openBatch_.firstVertex = static_cast<std::uint32_t>(sprites_.size());
}

void DrawCollector::EndSprites(const Vec3& depthPoint) {
  openBatch_.vertexCount = static_cast<std::uint32_t>(sprites_.size()) - openBatch_.firstVertex;
  // A batch that received no vertices is dropped here.
  if (openBatch_.vertexCount == 0) return;
  openBatch_.depth = -(view_ * Vec4(depthPoint, 1)).z;
  spriteBatches_.push_back(openBatch_);
}

void DrawList::Build(World& world, const Camera& camera, float aspect, float shadowDistance) {
  // The lists hold pointers into meshes_ and Batch appends to its outputs, so everything from the
  // last frame is cleared together.
  meshes_.clear();
  sprites_.clear();
  spriteBatches_.clear();
  opaque_.clear();
  water_.clear();
  transparent_.clear();
  casters_.clear();
  opaqueBatches_.clear();
  waterBatches_.clear();
  transparentBatches_.clear();
  shadowBatches_.clear();
  instances_.clear();

  RenderScene& scene = RenderScene::Of(world);
  const Transform& ct = camera.GetTransform();
  setup_.view = camera.ViewMatrix();
  setup_.projection = camera.ProjectionMatrix(aspect);
  setup_.cameraPosition = ct.Position();
  setup_.cameraForward = ct.Forward();
  setup_.nearClip = camera.NearClip();
  setup_.farClip = camera.FarClip();
  setup_.clearWithSky = camera.Clear() == CameraClear::Sky;
  setup_.background = camera.BackgroundColor();
  // The shadow sphere runs from the camera to the reach: a distance of 100 with a far clip of 60
  // gives a radius of 30 centred 30 units ahead.
  const float reach = std::min(shadowDistance, camera.FarClip());
  setup_.shadowRadius = shadowDistance > 0 ? reach * 0.5f : 0;
  setup_.shadowCentre = setup_.cameraPosition + setup_.cameraForward * (reach * 0.5f);

  view_ = setup_.view;
  viewProjection_ = setup_.projection * setup_.view;
  lodScale_ = setup_.projection[1][1];
  cameraPosition_ = setup_.cameraPosition;
  cameraForward_ = setup_.cameraForward;
  cameraRight_ = ct.Right();
  cameraUp_ = ct.Up();
  shadowCentre_ = setup_.shadowCentre;
  shadowRadius_ = setup_.shadowRadius;
  // As the backend fits its map: a square of the volume's diameter (at least 2 units).
  shadowTexel_ =
      2 * std::max(shadowRadius_, 1.0f) / static_cast<float>(std::max(shadowMapSize_, 1));
  time_ = world.Time().Time();
  // Frustum planes (inside: dot(n, p) + w >= 0) from the rows of the view-projection.
  const Mat4 m = glm::transpose(viewProjection_);
  const Vec4 rows[4] = {m[0], m[1], m[2], m[3]};
  for (int i = 0; i < 3; ++i) {
    frustum_[2 * i] = rows[3] + rows[i];
    frustum_[2 * i + 1] = rows[3] - rows[i];
  }
  // Dividing w along with the normal keeps the plane in place and makes its distances comparable
  // with the radius in AddMesh.
  for (Vec4& p : frustum_) p /= glm::length(Vec3(p));

  for (const Renderer* r : scene.Renderers()) r->CollectDraws(*this);

  for (const MeshDraw& d : meshes_) {
    // Glass under half opaque lets the light through.
    const bool faint = d.look.shader == ShaderKind::Transparent && d.look.color.a < 0.5f;
    // Casters are taken before the visibility check so that shadow-only draws are kept.
    if (d.castShadows && !faint) casters_.push_back(&d);
    if (!d.visible) continue;
    switch (d.look.shader) {
      case ShaderKind::Lit:
      case ShaderKind::Unlit:
        opaque_.push_back(&d);
        break;
      case ShaderKind::Water:
        water_.push_back(&d);
        break;
      case ShaderKind::Transparent:
        transparent_.push_back(&d);
        break;
      case ShaderKind::Sky:
        break;
    }
  }
  // Near to far: the depth test then rejects hidden pixels before they are shaded, which is
  // what fill-bound renderers (a software rasteriser, a phone) pay for. The batches below keep
  // that order between their nearest draws and inside each batch.
  std::stable_sort(opaque_.begin(), opaque_.end(),
                   [](const MeshDraw* a, const MeshDraw* b) { return a->depth < b->depth; });
  // Blending depends on what is already drawn, so farther surfaces must come first.
  std::sort(transparent_.begin(), transparent_.end(),
            [](const MeshDraw* a, const MeshDraw* b) { return a->depth > b->depth; });
  std::sort(spriteBatches_.begin(), spriteBatches_.end(),
            [](const SpriteBatch& a, const SpriteBatch& b) { return a.depth > b.depth; });

  Batch(opaque_, opaqueBatches_, Grouping::ByMeshAndLook);
  Batch(water_, waterBatches_, Grouping::OneADraw);
  Batch(transparent_, transparentBatches_, Grouping::OneADraw);
  Batch(casters_, shadowBatches_, Grouping::ByShadowMesh);
}

void DrawList::Batch(const std::vector<const MeshDraw*>& draws, std::vector<DrawBatch>& out,
                     Grouping grouping) {
  // First each draw finds its batch (a short search: a frame has a few meshes and looks),
  // then the instances are laid out batch by batch.
  const std::size_t firstBatch = out.size();
  batchOf_.clear();
  const bool shadow = grouping == Grouping::ByShadowMesh;
  for (const MeshDraw* d : draws) {
    const bool mirrored = Mirrored(d->model);
    const Mesh* mesh = shadow ? d->shadowMesh : d->mesh;
    const SubMesh& range = shadow ? d->shadowRange : d->range;
    // The index one past the end means no batch has been found yet.
    std::size_t b = out.size();
    if (batching_ && grouping != Grouping::OneADraw) {
      for (std::size_t i = firstBatch; i < out.size(); ++i) {
        const DrawBatch& open = out[i];
        // Mirrored draws stay apart because one instanced call has one winding. The shadow pass
        // skips the look comparison.
        if (open.mirrored == mirrored && SameRange(open.mesh, open.range, mesh, range) &&
            (shadow || SameLookButColours(open.first->look, d->look))) {
          b = i;
          break;
        }
      }
    }
    if (b == out.size()) out.push_back({mesh, range, d, mirrored, 0, 0});
    ++out[b].instanceCount;
    batchOf_.push_back(static_cast<std::uint32_t>(b));
  }
  // Counts become starting offsets: with 10 instances already stored and counts of 3, 1 and 2, the
  // batches start at 10, 13 and 14, and the array grows to 16.
  auto next = static_cast<std::uint32_t>(instances_.size());
  for (std::size_t i = firstBatch; i < out.size(); ++i) {
    out[i].firstInstance = next;
    next += out[i].instanceCount;
    out[i].instanceCount = 0;  // counted again as the instances go in
  }
  instances_.resize(next);
  for (std::size_t i = 0; i < draws.size(); ++i) {
    const MeshDraw& d = *draws[i];
    DrawBatch& b = out[batchOf_[i]];
    // The count serves as the batch's write cursor, so draws keep their list order within it and
    // the count ends at its full value again.
    DrawInstance& instance = instances_[b.firstInstance + b.instanceCount++];
    instance.model = d.model;
    // The inverse transpose keeps normals perpendicular under uneven scale: a scale of (2, 1, 1)
    // multiplies a normal's x by 0.5.
    instance.normalMatrix = glm::transpose(glm::inverse(glm::mat3(d.model)));
    instance.color = d.look.color;
    instance.shadeColor = d.look.shadeColor;
  }
}

}  // namespace ql
