// Water: the sea under the level; follows its target (the hero) on the ground plane and
// keeps the height it was created at.
#pragma once

#include "engine/core/world.h"

namespace ql {

class Water : public Component {
 public:
  Ref<SceneObject> m_Target;

  void Init(SceneObject* _Target) { m_Target = _Target; }
  void Update() override {
    const SceneObject* target = m_Target.Get();
    if (!target) return;
    Transform& t = GetTransform();
    const Vec3 at = target->GetTransform().Position();
    t.SetPosition({at.x, t.Position().y, at.z});
  }
  static void DeclareFields(FieldList<Water>& f) { f.Add("m_Target", &Water::m_Target); }
};

}  // namespace ql
