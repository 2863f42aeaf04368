// CameraTargetFollow keeps the camera at the offset it starts with from its target (the
// hero); CameraShaker shakes a camera once at a time.
#pragma once

#include "engine/core/world.h"
#include "engine/tween/tween_system.h"

namespace ql {

class CameraTargetFollow : public Component {
 public:
  Ref<SceneObject> target;
  Vec3 offset{0};

  void Start() override {
    if (const SceneObject* t = target.Get())
      offset = t->GetTransform().Position() - GetTransform().Position();
  }
  // After everything moved this frame, so the camera never lags a frame behind the hero.
  void LateUpdate() override {
    if (const SceneObject* t = target.Get())
      GetTransform().SetPosition(t->GetTransform().Position() - offset);
  }
  static void DeclareFields(FieldList<CameraTargetFollow>& f) {
    f.Add("target", &CameraTargetFollow::target);
  }
};

class CameraShaker : public Component {
 public:
  void shake(SceneObject& cameraObject, float duration, float strength, int vibrato) {
    if (running_.IsPlaying()) return;  // one shake at a time; later calls are ignored
    TweenSystem* tweens = GetWorld().Service<TweenSystem>();
    if (!tweens) return;
    running_ =
        tweens->ShakePosition(cameraObject.GetTransform(), duration, strength, vibrato, 0, true);
  }
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>& args) override;

 private:
  Tween running_;
};

}  // namespace ql
