/*
 * Checks that a mesh's arrays agree with each other and reports the first mismatch as text.
 */
#include "engine/spline/mesh_data.h"

#include <spdlog/fmt/fmt.h>

namespace ql {

std::string MeshData::Problem() const {
  if (!normals.empty() && normals.size() != positions.size())
    return fmt::format("{} normals for {} positions", normals.size(), positions.size());
  if (!uvs.empty() && uvs.size() != positions.size())
    return fmt::format("{} uvs for {} positions", uvs.size(), positions.size());
  if (indices.size() % 3 != 0)
    return fmt::format("{} indices do not make whole triangles", indices.size());
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // Indices count from zero, so with 4 positions index 3 passes and index 4 is reported.
    if (indices[i] >= positions.size())
      return fmt::format("index {} is {}, past the {} positions", i, indices[i], positions.size());
  }
  return {};
}

}  // namespace ql
