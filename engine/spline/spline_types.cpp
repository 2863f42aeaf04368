/*
 * Ties each spline component class to the name string by which the registry will know it.
 */
#include "engine/spline/spline_types.h"

#include "engine/core/type_registry.h"
#include "engine/spline/spline_mesh.h"
#include "engine/spline/spline_path.h"

namespace ql {

void RegisterSplineTypes() {
  TypeRegistry::RegisterComponent<SplinePath>("SplinePath");
  TypeRegistry::RegisterComponent<SplineMesh>("SplineMesh");
}

}  // namespace ql
