// Rotate: spins its target endlessly (a coin, an icon). The angles start from zero on the
// first frame, so the authored orientation of the target is replaced, not added to.
#pragma once

#include "engine/core/world.h"

namespace ql {

class Rotate : public Component {
 public:
  Ref<SceneObject> target;  // defaults to its own object
  Vec3 direction{0, 1, 0};
  float speed = 0;
  Vec3 rotation{0};  // accumulated world Euler angles, degrees

  void Start() override {
    if (!target) target = &Object();
    rotation = Vec3(0);
  }
  void Update() override {
    SceneObject* turned = target.Get();
    if (!turned) return;
    rotation += direction * GetWorld().Time().DeltaTime() * speed;
    turned->GetTransform().SetEulerAngles(rotation);
  }

  static void DeclareFields(FieldList<Rotate>& f) {
    f.Add("target", &Rotate::target)
        .Add("direction", &Rotate::direction)
        .Add("speed", &Rotate::speed)
        .Range(-100000, 100000)
        .Add("rotation", &Rotate::rotation);
  }
};

}  // namespace ql
