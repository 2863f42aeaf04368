// MoveOnPath: moves an object through local waypoints with a tween, slowed to a fifth while a
// finger is down (a help sign bobbing over a hostage, a floating prop).
#pragma once

#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_system.h"

namespace ql {

// Start builds one local path tween over the waypoints and keeps its handle; the finger callbacks
// registered in OnEnable then change that tween's time scale, 0.2 on a down and 1 on an up, and
// Pause acts on the same handle. OnDisable removes both callbacks by their keys, which matters
// because they capture this component.
class MoveOnPath : public Component {
 public:
  std::vector<Vec3> wayPoints;
  Ref<SceneObject> target;
  float duration = 1;
  Ease ease = Ease::Linear;
  bool loop = false;

  // With no target authored the component moves its own object; this has to be settled before
  // Start reads target.
  void Awake() override {
    if (!target) target = &Object();
  }
  void Start() override {
    SceneObject* moved = target.Get();
    TweenSystem* tweens = GetWorld().Service<TweenSystem>();
    if (!moved || !tweens || wayPoints.empty()) return;
    tween_ = tweens->MoveLocalPath(moved->GetTransform(), wayPoints, duration);
    tween_.SetEase(ease).SetOwner(*this);
    // Looping is a finite count, so at a duration of 1 the 2000 loops last about 2000 seconds.
    if (loop) tween_.SetLoops(2000);
  }
  void OnEnable() override {
    if (InputService* input = GetWorld().Service<InputService>()) {
      down_ = input->fingerDown.Add([this](const Finger&) { tween_.SetTimeScale(0.2f); });
      up_ = input->fingerUp.Add([this](const Finger&) { tween_.SetTimeScale(1); });
    }
  }
  void OnDisable() override {
    if (InputService* input = GetWorld().Service<InputService>()) {
      input->fingerDown.Remove(down_);
      input->fingerUp.Remove(up_);
    }
  }
  void Pause() { tween_.Pause(); }

  static void DeclareFields(FieldList<MoveOnPath>& f) {
    f.Add("wayPoints", &MoveOnPath::wayPoints)
        .Range(-10000, 10000)
        .Add("target", &MoveOnPath::target)
        .Add("duration", &MoveOnPath::duration)
        .Range(0.001, 3600)
        .Add("ease", &MoveOnPath::ease)
        .Add("loop", &MoveOnPath::loop);
  }

 private:
  Tween tween_;
  CallbackKey down_, up_;
};

}  // namespace ql
