// Conversions between the spline module's plain MeshData and the renderer's Mesh, so that a
// piece can come from a renderer mesh (a primitive, an authored mesh) and a generated path
// mesh can be shown by a MeshRenderer. Each copies every vertex once; submeshes are merged
// into one list of triangles (MeshData has a single material slot).
#pragma once

#include <memory>

#include "engine/render/mesh.h"
#include "engine/spline/mesh_data.h"

namespace ql {

MeshData ToMeshData(const Mesh& mesh);
// A finished mesh (bounds computed). Missing normals read as +Y, missing uvs as 0.
std::shared_ptr<Mesh> ToRenderMesh(const MeshData& data);

}  // namespace ql
