// MeshData: triangles as plain arrays, the form the spline mesh generator reads and writes.
// One vertex is positions[i] with normals[i] and uvs[i]; every three indices make a
// triangle. Normals and uvs may be left empty (the generator then makes its own).
// Kept free of the renderer so that paths and their meshes work in headless tools and tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/math.h"

namespace ql {

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<std::uint32_t> indices;

  int VertexCount() const { return static_cast<int>(positions.size()); }
  bool Empty() const { return positions.empty() || indices.empty(); }
  void Clear() {
    positions.clear();
    normals.clear();
    uvs.clear();
    indices.clear();
  }
  // What is wrong with the arrays (sizes that disagree, indices past the vertices, a last
  // triangle left incomplete), or an empty text when they can be used.
  std::string Problem() const;

  static void DeclareFields(FieldList<MeshData>& f) {
    f.Add("positions", &MeshData::positions)
        .Add("normals", &MeshData::normals)
        .Add("uvs", &MeshData::uvs)
        .Add("indices", &MeshData::indices);
  }
};

}  // namespace ql
