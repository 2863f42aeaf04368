/*
 * Registers renderers with their world's RenderScene while enabled, and turns meshes and
 * bone-mounted shapes into draws. Each CollectDraws pairs geometry with a material from the shared
 * slots and hands it to the collector with the renderer's overrides and shadow flag. Anything that
 * lacks a mesh or material adds nothing.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.h"
#include "engine/render/draw_list.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "engine/render/segmented_renderer.h"

namespace ql {

void Renderer::OnEnable() { RenderScene::Of(GetWorld()).Add(*this); }
void Renderer::OnDisable() { RenderScene::Of(GetWorld()).Remove(*this); }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
  } else {
    materials_[0] = std::move(material);
  }
}

void MeshRenderer::CollectDraws(DrawCollector& out) const {
  const std::shared_ptr<const Mesh> mesh = GetMesh();
  if (!mesh) return;
  const Mat4& model = GetTransform().LocalToWorld();
  const auto& materials = SharedMaterials();
  // Submeshes and slots pair by index, so extras on either side are left out: 3 submeshes with 2
  // slots give at most 2 draws.
  const int count = std::min(mesh->SubMeshCount(), MaterialCount());
  for (int i = 0; i < count; ++i) {
    if (const Material* m = materials[static_cast<std::size_t>(i)].get()) {
      out.AddMesh(*mesh, i, model, *m, &Overrides(), CastsShadows());
    }
  }
}

int SegmentedRenderer::AddBone(SceneObject& bone) {
  // The new bone goes last, so its index is the value a BodyPart's bone field needs.
  bones_.emplace_back(&bone);
  return static_cast<int>(bones_.size()) - 1;
}

void SegmentedRenderer::CollectDraws(DrawCollector& out) const {
  const auto& materials = SharedMaterials();
  for (const BodyPart& part : parts_) {
    if (part.bone < 0 || part.bone >= static_cast<int>(bones_.size())) continue;
    if (part.slot < 0 || part.slot >= MaterialCount()) continue;
    const Material* material = materials[static_cast<std::size_t>(part.slot)].get();
    SceneObject* bone = bones_[static_cast<std::size_t>(part.bone)].Get();
    if (!material || !bone || !bone->ActiveInHierarchy()) continue;
    const std::shared_ptr<const Mesh> mesh = Mesh::Primitive(part.shape);
    if (!mesh) continue;
    // Read right to left: scale, rotate, then offset, so the part's scale leaves its position
    // alone.
    const Mat4 local = glm::translate(Mat4(1), part.position) * glm::mat4_cast(part.rotation) * glm::scale(Mat4(1), part.scale);
    out.AddMesh(*mesh, 0, bone->GetTransform().LocalToWorld() * local, *material, &Overrides(), CastsShadows());
  }
}

}  // namespace ql
