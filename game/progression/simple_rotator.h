// SimpleRotator: turns its object about the world's up axis at a steady speed (a spinning
// pickup or marker).
#pragma once

#include "engine/core/world.h"

namespace ql {

class SimpleRotator : public Component {
 public:
  float speed = 10;  // degrees per second

  void Update() override {
    Transform& t = GetTransform();
    const Quat turn = glm::angleAxis(glm::radians(speed * GetWorld().Time().DeltaTime()), kUp);
    t.SetRotation(turn * t.Rotation());
  }

  static void DeclareFields(FieldList<SimpleRotator>& f) {
    f.Add("speed", &SimpleRotator::speed).Range(-100000, 100000);
  }
};

}  // namespace ql
