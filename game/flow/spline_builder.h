// SplineBuilder: turns the collected path points into the path spline the hero runs along,
// and lays a mesh along a spline (the path debugger's developer aid).
#pragma once

#include <vector>

#include "engine/core/world.h"
#include "engine/spline/spline_mesh.h"
#include "engine/spline/spline_path.h"

namespace ql {

struct SplineBuilder {
  static constexpr float pointSize = 0.1f;
  static constexpr int repeatSize = 20;
  static constexpr float spacing = 0.5f;
  static constexpr double clipFrom = 0;
  static constexpr double clipTo = 1;
  static constexpr Vec3 scale{8, 8, 8};

  static SplinePath& GenerateSplineImmediate(SceneObject& object,
                                             const std::vector<Vec3>& positions);
  static SplineMesh& GenerateMeshOnSpline(SceneObject& object, const MeshData& meshToRepeat);
};

// Sits on the generated path object; BuildDebugPath is invoked by hand.
class PathDebugger : public Component {
 public:
  MeshData debugMesh;
  void BuildDebugPath() { SplineBuilder::GenerateMeshOnSpline(Object(), debugMesh); }
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>&) override {
    if (operation != "BuildDebugPath") return false;
    BuildDebugPath();
    return true;
  }
};

}  // namespace ql
