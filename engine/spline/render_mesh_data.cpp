/*
 * Copies vertices and triangle indices between the plain arrays and the renderer's mesh, keeping
 * vertex order so that the indices carry over unchanged.
 */
#include "engine/spline/render_mesh_data.h"

namespace ql {

MeshData ToMeshData(const Mesh& mesh) {
  MeshData data;
  data.positions.reserve(mesh.vertices.size());
  data.normals.reserve(mesh.vertices.size());
  data.uvs.reserve(mesh.vertices.size());
  for (const Vertex& v : mesh.vertices) {
    data.positions.push_back(v.position);
    data.normals.push_back(v.normal);
    data.uvs.push_back(v.uv);
  }
  data.indices = mesh.indices;
  return data;
}

std::shared_ptr<Mesh> ToRenderMesh(const MeshData& data) {
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices.resize(data.positions.size());
  for (std::size_t i = 0; i < data.positions.size(); ++i) {
    Vertex& v = mesh->vertices[i];
    v.position = data.positions[i];
    // Normals and uvs may be shorter than positions or empty; a vertex past their end keeps the
    // value its Vertex was created with.
    if (i < data.normals.size()) v.normal = data.normals[i];
    if (i < data.uvs.size()) v.uv = data.uvs[i];
  }
  mesh->indices = data.indices;
  mesh->Finish();
  return mesh;
}

}  // namespace ql
