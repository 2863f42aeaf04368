/*
 * Repeats template meshes along a spline and gathers the bent copies into one mesh in the object's
 * local space. Generate clears the result, picks the path and lays the channels in order, each
 * appending its vertices and shifted indices after those of the channels before it. A channel is
 * checked completely before its first vertex is written, so a rejected one leaves the shared
 * result untouched.
 */
#include "engine/spline/spline_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace ql {

SplineMesh::Channel& SplineMesh::AddChannel(std::string name) {
  // An existing channel is returned as it is, with its settings kept, so asking twice for a name
  // does not make a duplicate.
  if (Channel* existing = FindChannel(name)) return *existing;
  Channel& channel = channels_.emplace_back();
  channel.name = std::move(name);
  return channel;
}

SplineMesh::Channel* SplineMesh::FindChannel(std::string_view name) {
  for (Channel& channel : channels_) {
    if (channel.name == name) return &channel;
  }
  return nullptr;
}

void SplineMesh::Generate() {
  // Cleared before the path is looked up, so a missing path leaves an empty result rather than the
  // previous one.
  result_.Clear();
  const SplinePath* path = spline ? spline.Get() : Object().Get<SplinePath>();
  if (!path) {
    Log::Warning("SplineMesh on \"{}\": no spline to follow (set `spline` or add a SplinePath)",
                 Object().Name());
    return;
  }
  for (const Channel& channel : channels_) LayChannel(*path, channel);
}

bool SplineMesh::LayChannel(const SplinePath& path, const Channel& channel) {
  auto skip = [&](const std::string& why) {
    Log::Warning("SplineMesh on \"{}\", channel \"{}\": {}; the channel is left out",
                 Object().Name(), channel.name, why);
    return false;
  };
  const MeshData& piece = channel.mesh;
  if (piece.Empty()) return skip("it has no mesh to repeat");
  if (std::string problem = piece.Problem(); !problem.empty())
    return skip("its mesh is broken: " + problem);
  if (channel.count < 1) return skip(fmt::format("the repeat count {} is below 1", channel.count));
  // Computed in 64 bits and including the vertices already laid, because the indices written later
  // are 32-bit positions in the shared array.
  const std::uint64_t vertices =
      static_cast<std::uint64_t>(channel.count) * piece.positions.size() + result_.positions.size();
  if (vertices > std::numeric_limits<std::uint32_t>::max())
    return skip(
        fmt::format("{} copies would need more vertices than 32-bit indices reach", channel.count));
  // Written as a negated condition so that a NaN limit, which fails its comparison, is rejected
  // too.
  if (!(channel.clipFrom >= 0 && channel.clipTo <= 1 && channel.clipFrom < channel.clipTo))
    return skip(fmt::format("the clip range {} to {} is not a range within 0..1", channel.clipFrom,
                            channel.clipTo));
  if (!(channel.spacing >= 0))
    return skip(fmt::format("the spacing {} is negative", channel.spacing));

  const double start = path.Length(0, channel.clipFrom);
  const double range = path.Length(channel.clipFrom, channel.clipTo);
  const double gap = channel.spacing;
  // Gaps lie only between copies, so there is one fewer of them: a range of 10 with 3 copies and
  // spacing 0.5 leaves (10 - 1) / 3 = 3 per slot.
  const double slot = (range - gap * (channel.count - 1)) / channel.count;
  if (!(slot > 0))
    return skip(fmt::format("{} copies with spacing {} do not fit in a length of {}", channel.count,
                            gap, range));

  float zMin = std::numeric_limits<float>::max(), zMax = std::numeric_limits<float>::lowest();
  for (const Vec3& p : piece.positions) {
    zMin = std::min(zMin, p.z);
    zMax = std::max(zMax, p.z);
  }
  const double depth = zMax - zMin;
  // How much the piece is stretched along the path (a flat piece keeps its scale).
  const float stretch = depth > 0 ? static_cast<float>(slot / depth) : 1.0f;
  const Vec3 s(channel.scale.x, channel.scale.y, stretch);
  // Normals go through the cofactor of the scale: right for any scale, even a flattening one.
  const Vec3 normalScale(s.y * s.z, s.x * s.z, s.x * s.y);

  const Mat4 toLocal = GetTransform().WorldToLocal();
  // Normals transform by the inverse transpose of the point matrix. The inverse of world-to-local
  // is local-to-world, so transposing that is enough.
  const glm::mat3 normalToLocal = glm::transpose(glm::mat3(GetTransform().LocalToWorld()));
  const bool makeNormals = piece.normals.empty();
  const std::uint32_t firstVertex = static_cast<std::uint32_t>(result_.positions.size());
  Vec3 lastRight = kRight;

  for (int copy = 0; copy < channel.count; ++copy) {
    const double copyStart = start + copy * (slot + gap);
    const std::uint32_t base = static_cast<std::uint32_t>(result_.positions.size());
    for (std::size_t v = 0; v < piece.positions.size(); ++v) {
      const Vec3& p = piece.positions[v];
      // How far through the slot the vertex lies, 0 at the piece's lowest z and 1 at its highest;
      // a flat piece sits in the middle of the slot.
      const double along = depth > 0 ? (p.z - zMin) / depth : 0.5;
      const double fraction = path.Travel(0, copyStart + along * slot);
      const Vec3 centre = path.Evaluate(fraction);
      const Vec3 forward = path.Direction(fraction);
      Vec3 right = glm::cross(kUp, forward);
      // A vertical stretch of path has no right side of its own: keep the last one.
      right = glm::length(right) > 1e-6f ? glm::normalize(right) : lastRight;
      lastRight = right;
      const Vec3 up = glm::cross(forward, right);

      const Vec3 world = centre + right * (p.x * s.x) + up * (p.y * s.y);
      result_.positions.push_back(Vec3(toLocal * Vec4(world, 1)));
      if (!makeNormals) {
        const Vec3 n = piece.normals[v] * normalScale;
        Vec3 bent = normalToLocal * (right * n.x + up * n.y + forward * n.z);
        const float length = glm::length(bent);
        result_.normals.push_back(length > 0 ? bent / length : up);
      }
      result_.uvs.push_back(piece.uvs.empty() ? Vec2(0) : piece.uvs[v]);
    }
    // Piece indices count from the piece's own first vertex, so each copy shifts them: with 8
    // vertices per copy, index 2 in the first channel's second copy becomes 10.
    for (std::uint32_t index : piece.indices) result_.indices.push_back(base + index);
  }

  if (makeNormals) {
    // Area-weighted vertex normals from the bent triangles.
    result_.normals.resize(result_.positions.size(), Vec3(0));
    // The copies just laid occupy the tail of the index list, so their first triangle is found by
    // counting back from the end; earlier channels keep their normals.
    const std::size_t firstIndex = result_.indices.size() - piece.indices.size() * channel.count;
    for (std::size_t i = firstIndex; i + 2 < result_.indices.size(); i += 3) {
      const std::uint32_t a = result_.indices[i], b = result_.indices[i + 1],
                          c = result_.indices[i + 2];
      const Vec3& pa = result_.positions[a];
      const Vec3 face = glm::cross(result_.positions[b] - pa, result_.positions[c] - pa);
      for (std::uint32_t corner : {a, b, c}) result_.normals[corner] += face;
    }
    for (std::size_t v = firstVertex; v < result_.normals.size(); ++v) {
      const float length = glm::length(result_.normals[v]);
      result_.normals[v] = length > 0 ? result_.normals[v] / length : kUp;
    }
  }
  return true;
}

}  // namespace ql
