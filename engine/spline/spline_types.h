// Registers the spline module's components (SplinePath, SplineMesh) with the TypeRegistry
// so that scenes and templates can name them.
#pragma once

namespace ql {

void RegisterSplineTypes();

}  // namespace ql
