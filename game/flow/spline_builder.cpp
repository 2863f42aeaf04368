/*
 * Builds spline components on a given object. GenerateSplineImmediate adds the path;
 * GenerateMeshOnSpline repeats a mesh along it and hands the result to a renderer. PathDebugger
 * applies the second step to its own object with the controller's debug mesh and material.
 */
#include "game/flow/spline_builder.h"

#include "engine/render/mesh_renderer.h"
#include "engine/spline/render_mesh_data.h"
#include "game/flow/game_controller.h"

namespace ql {

SplinePath& SplineBuilder::GenerateSplineImmediate(SceneObject& object,
                                                   const std::vector<Vec3>& positions) {
  SplinePath& spline = object.AddComponent<SplinePath>();
  spline.SetType(SplineType::BSpline);
  spline.SetPoints(positions);
  // An empty list still yields a component, but one that has not been rebuilt.
  if (!positions.empty()) spline.Rebuild();
  return spline;
}

SplineMesh& SplineBuilder::GenerateMeshOnSpline(SceneObject& object, const MeshData& meshToRepeat,
                                                std::shared_ptr<Material> meshMaterial) {
  SplineMesh& mesh = object.AddComponent<SplineMesh>();
  SplineMesh::Channel& channel = mesh.AddChannel("Mesh1");
  channel.mesh = meshToRepeat;
  channel.count = repeatSize;
  channel.spacing = spacing;
  channel.clipFrom = clipFrom;
  channel.clipTo = clipTo;
  channel.scale = scale;
  // Generate has to follow the channel settings and precede Result, which supplies the mesh drawn
  // below.
  mesh.Generate();
  MeshRenderer* renderer = object.Get<MeshRenderer>();
  // An existing renderer is reused, so the object does not gain a second one.
  if (!renderer) renderer = &object.AddComponent<MeshRenderer>();
  renderer->SetMesh(ToRenderMesh(mesh.Result()));
  if (meshMaterial) renderer->SetSharedMaterial(std::move(meshMaterial));
  renderer->SetCastsShadows(false);
  return mesh;
}

void PathDebugger::BuildDebugPath() {
  GameController* controller = GameController::Instance();
  if (!controller) return;
  const std::shared_ptr<const Mesh> piece = Mesh::Primitive(controller->DebugSplineMesh());
  if (!piece) return;
  SplineBuilder::GenerateMeshOnSpline(Object(), ToMeshData(*piece),
                                      controller->DebugSplineMeshMaterial());
}

}  // namespace ql
