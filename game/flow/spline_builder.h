// SplineBuilder: turns the collected path points into the path spline the hero runs along,
// and lays a mesh along a spline (the path debugger's developer aid).
#pragma once

#include <vector>

#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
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
  // Lays meshToRepeat along the object's spline and draws it with meshMaterial (if given),
  // casting no shadow.
  static SplineMesh& GenerateMeshOnSpline(SceneObject& object, const MeshData& meshToRepeat,
                                          std::shared_ptr<Material> meshMaterial = nullptr);
};

// Sits on the generated path object; BuildDebugPath (invoked by hand) lays the game
// controller's debug mesh along the path.
class PathDebugger : public Component {
 public:
  void BuildDebugPath();
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>&) override {
    if (operation != "BuildDebugPath") return false;
    BuildDebugPath();
    return true;
  }
};

}  // namespace ql
