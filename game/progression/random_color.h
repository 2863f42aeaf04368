// RandomColor: gives each direct child a random colour of its own (a crowd, a row of
// flags), leaving the shared materials untouched.
#pragma once

#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"

namespace ql {

class RandomColor : public Component {
 public:
  void Start() override {
    Transform& t = GetTransform();
    Random& rng = GetWorld().Rng();
    for (int i = 0; i < t.ChildCount(); ++i) {
      const Color color{rng.Value(), rng.Value(), rng.Value(), 1};
      MeshRenderer* renderer = t.Child(i)->Object().Get<MeshRenderer>();
      if (!renderer) continue;
      renderer->Overrides().SetColor("_MainColor", color);
      renderer->Overrides().SetColor("_AmbinetColor", color);
    }
  }

  static void DeclareFields(FieldList<RandomColor>&) {}
};

}  // namespace ql
