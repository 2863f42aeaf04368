// CameraTargetFollow sits on the camera rig: it keeps the rig at the offset it starts with
// from its target (the hero), and while the hero's HostageTracer asks for it, eases the rig
// part of the way toward the hostage in danger and back, so the player sees her. The camera
// is the rig's child: its local placement is the framing (the debug tools edit it), the rig
// carries the following. CameraShaker shakes a camera once at a time.
#pragma once

#include "engine/core/world.h"
#include "engine/tween/tween_system.h"

namespace ql {

class HostageTracer;

class CameraTargetFollow : public Component {
 public:
  Ref<SceneObject> target;
  // The share of the way from the hero to the hostage that the view moves during a look.
  float hostageLookShare = 0.3f;
  // Seconds of game time to ease into the look, and again out of it.
  float hostageLookEaseSeconds = 0.8f;

  Vec3 offset{0};

  // How far into the look the view is, 0 (on the hero) to 1 (moved by the whole share).
  float HostageLookWeight() const;

  void Start() override;
  // After everything moved this frame, so the camera never lags a frame behind the hero.
  void LateUpdate() override;

  static void DeclareFields(FieldList<CameraTargetFollow>& f) {
    f.Add("target", &CameraTargetFollow::target)
        .Add("hostageLookShare", &CameraTargetFollow::hostageLookShare)
        .Range(0, 1)
        .Add("hostageLookEaseSeconds", &CameraTargetFollow::hostageLookEaseSeconds)
        .Range(0.01, 10);
  }

 private:
  Ref<HostageTracer> tracer_;
  float lookProgress_ = 0;  // linear 0..1; the weight eases it in and out
  Vec3 hostageAt_{0};       // kept while easing back, after the tracer lets go
};

class CameraShaker : public Component {
 public:
  // strength is in world units, whatever the scale of the rig above the camera.
  void shake(SceneObject& cameraObject, float duration, float strength, int vibrato);
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>& args) override;

 private:
  Tween running_;
};

}  // namespace ql
