// SplineMesh: lays meshes along a SplinePath, bending each vertex with the path. Each named
// channel repeats one piece `count` times over its clip range: the range (fractions of the
// path, taken as lengths along it) is cut into `count` equal slots with `spacing` world
// units between neighbours, and each copy is stretched over its slot. The piece is authored
// with Z along the path (its Z extent fills the slot), X to the right and Y up; `scale`
// scales X and Y across the path (Z comes from the slot, so scale.z has no effect).
// Result() holds every channel's copies together, in the local space of this component's
// object, so a renderer on the same object draws it in place.
//
// Guarantees: a copy's centre line (x = y = 0) lies on the path; normals follow the bend
// (and are made from the triangles when the piece has none); a channel that cannot be laid
// (no piece, bad arrays, a count below 1, an empty clip range, spacing that leaves no room)
// is reported by name and left out, never half laid. References returned by AddChannel stay
// valid while the component lives.
// Does not: regenerate by itself (call Generate after changing the path or a channel), twist
// with a banking path (the up side is the world's up), or draw anything.
// Cost: Generate evaluates the path three times per output vertex (a binary search and a
// few curve evaluations each); no work between calls.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "engine/spline/mesh_data.h"
#include "engine/spline/spline_path.h"

namespace ql {

// Channels live in a deque so that AddChannel's references survive later additions.
template <class T>
struct FieldCodec<std::deque<T>, void> {
  static void Read(const Json& j, std::deque<T>& v, FieldReader& r) {
    std::vector<T> items;
    FieldCodec<std::vector<T>>::Read(j, items, r);
    v.assign(items.begin(), items.end());
  }
  static Json Write(const std::deque<T>& v) {
    Json a = Json::array();
    for (const T& item : v) a.push_back(FieldCodec<T>::Write(item));
    return a;
  }
};

struct SplineMeshChannel {
  std::string name;
  MeshData mesh;  // the piece to repeat
  int count = 1;
  float spacing = 0;  // world units between neighbouring copies
  double clipFrom = 0;
  double clipTo = 1;
  Vec3 scale{1};

  static void DeclareFields(FieldList<SplineMeshChannel>& f) {
    f.Add("name", &SplineMeshChannel::name)
        .Add("mesh", &SplineMeshChannel::mesh)
        .Add("count", &SplineMeshChannel::count)
        .Range(1, 10000)
        .Add("spacing", &SplineMeshChannel::spacing)
        .Range(0, 100000)
        .Add("clipFrom", &SplineMeshChannel::clipFrom)
        .Range(0, 1)
        .Add("clipTo", &SplineMeshChannel::clipTo)
        .Range(0, 1)
        .Add("scale", &SplineMeshChannel::scale)
        .Range(0.001, 1000);
  }
};

class SplineMesh : public Component {
 public:
  using Channel = SplineMeshChannel;

  // The path to follow; when empty, the SplinePath on this object.
  Ref<SplinePath> spline;

  // The channel of that name, added at the end when there is none yet.
  Channel& AddChannel(std::string name);
  Channel* FindChannel(std::string_view name);
  const std::deque<Channel>& Channels() const { return channels_; }

  // Lays every channel along the path into Result(), replacing what was there.
  void Generate();
  const MeshData& Result() const { return result_; }

  static void DeclareFields(FieldList<SplineMesh>& f) {
    f.Add("spline", &SplineMesh::spline).Add("channels", &SplineMesh::channels_);
  }

 private:
  bool LayChannel(const SplinePath& path, const Channel& channel);

  std::deque<Channel> channels_;
  MeshData result_;
};

}  // namespace ql
