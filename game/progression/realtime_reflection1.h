// RealtimeReflection1: keeps a reflection point mirrored under the main camera (x, y, -z), as
// a planar reflection of the sea needs. Our renderer draws no reflection probes, so the
// object placed here only carries what follows the mirrored camera (a light, a glint).
#pragma once

#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace ql {

class RealtimeReflection1 : public Component {
 public:
  Ref<SceneObject> probe;

  void Update() override {
    SceneObject* mirrored = probe.Get();
    const Camera* camera = Camera::Main(GetWorld());
    if (!mirrored || !camera) return;
    const Vec3 at = camera->GetTransform().Position();
    mirrored->GetTransform().SetPosition({at.x, at.y, -at.z});
  }

  static void DeclareFields(FieldList<RealtimeReflection1>& f) {
    f.Add("probe", &RealtimeReflection1::probe);
  }
};

}  // namespace ql
