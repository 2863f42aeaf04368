// PuppetFollow: keeps a character part level with another object. While ShouldFollow is set
// (authored only), every frame its local position becomes the target's local x and z at a
// local height of 0. EndFollow stops it for good; StartFollow deliberately does nothing.
#pragma once

#include "engine/core/world.h"

namespace ql {

class PuppetFollow : public Component {
 public:
  Ref<SceneObject> followTarget;
  bool ShouldFollow = false;

  void StartFollow() {}
  void EndFollow() { ShouldFollow = false; }

  void Update() override {
    if (!ShouldFollow) return;
    const SceneObject* target = followTarget.Get();
    if (!target) return;
    const Vec3 p = target->GetTransform().LocalPosition();
    GetTransform().SetLocalPosition({p.x, 0, p.z});
  }

  bool ReceiveCall(std::string_view operation, const std::vector<std::string>&) override {
    if (operation == "StartFollow") return StartFollow(), true;
    if (operation == "EndFollow") return EndFollow(), true;
    return false;
  }

  static void DeclareFields(FieldList<PuppetFollow>& f) {
    f.Add("followTarget", &PuppetFollow::followTarget).Add("ShouldFollow", &PuppetFollow::ShouldFollow);
  }
};

}  // namespace ql
