#include "game/flow/spline_builder.h"

namespace ql {

SplinePath& SplineBuilder::GenerateSplineImmediate(SceneObject& object,
                                                   const std::vector<Vec3>& positions) {
  SplinePath& spline = object.AddComponent<SplinePath>();
  spline.SetType(SplineType::BSpline);
  spline.SetPoints(positions);
  if (!positions.empty()) spline.Rebuild();
  return spline;
}

SplineMesh& SplineBuilder::GenerateMeshOnSpline(SceneObject& object, const MeshData& meshToRepeat) {
  SplineMesh& mesh = object.AddComponent<SplineMesh>();
  SplineMesh::Channel& channel = mesh.AddChannel("Mesh1");
  channel.mesh = meshToRepeat;
  channel.count = repeatSize;
  channel.spacing = spacing;
  channel.clipFrom = clipFrom;
  channel.clipTo = clipTo;
  channel.scale = scale;
  mesh.Generate();
  return mesh;
}

}  // namespace ql
