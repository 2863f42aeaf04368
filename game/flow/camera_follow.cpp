/*
 * Keeps a rig at its starting offset from a target and leans it toward a hostage while the
 * target's tracer asks for it; separately, shakes a camera on request. Start must run with the
 * target set, since it captures both the offset and the tracer that LateUpdate uses.
 */
#include "game/flow/camera_follow.h"

#include <algorithm>
#include <cstdlib>

#include "game/enemies/hostage_tracer.h"

namespace ql {

void CameraTargetFollow::Start() {
  if (const SceneObject* t = target.Get()) {
    offset = t->GetTransform().Position() - GetTransform().Position();
    tracer_ = t->Get<HostageTracer>();
  }
}

float CameraTargetFollow::HostageLookWeight() const {
  const float u = lookProgress_;
  return u * u * (3 - 2 * u);  // smoothstep: a calm start and a calm stop
}

void CameraTargetFollow::LateUpdate() {
  const SceneObject* t = target.Get();
  if (!t) return;
  const Vec3 hero = t->GetTransform().Position();
  const HostageTracer* tracer = tracer_.Get();
  const bool looking = tracer && tracer->ShouldLookAtHostage();
  // Updated only while looking, so the ease back starts from the last hostage position instead of
  // jumping.
  if (looking) hostageAt_ = tracer->NearestHostagePosition();
  // With an ease of 0.5 s and a 0.1 s frame the step is 0.2, five frames for the full turn. The
  // 0.01 floor prevents division by zero.
  const float step = GetWorld().Time().DeltaTime() / std::max(hostageLookEaseSeconds, 0.01f);
  lookProgress_ = std::clamp(lookProgress_ + (looking ? step : -step), 0.0f, 1.0f);
  const Vec3 look = HostageLookWeight() * hostageLookShare * (hostageAt_ - hero);
  GetTransform().SetPosition(hero - offset + look);
}

void CameraShaker::shake(SceneObject& cameraObject, float duration, float strength, int vibrato) {
  if (running_.IsPlaying()) return;  // one shake at a time; later calls are ignored
  TweenSystem* tweens = GetWorld().Service<TweenSystem>();
  if (!tweens) return;
  Transform& camera = cameraObject.GetTransform();
  if (const Transform* rig = camera.Parent()) {
    // Cancels the parent's scale: strength 1 under a scale of 2 becomes 0.5. Only x is read, and a
    // zero or negative scale leaves the strength unchanged.
    const float scale = rig->LossyScale().x;
    if (scale > 1e-6f) strength /= scale;
  }
  running_ = tweens->ShakePosition(camera, duration, strength, vibrato, 0, true);
}

bool CameraShaker::ReceiveCall(std::string_view operation, const std::vector<std::string>& args) {
  if (operation != "shake") return false;
  // From data: "shake" [duration, strength, vibrato] on the main camera.
  const float duration = args.size() > 0 ? std::strtof(args[0].c_str(), nullptr) : 0.3f;
  const float strength = args.size() > 1 ? std::strtof(args[1].c_str(), nullptr) : 1.0f;
  const int vibrato = args.size() > 2 ? std::atoi(args[2].c_str()) : 10;
  if (SceneObject* camera = GetWorld().FindWithTag("MainCamera"))
    shake(*camera, duration, strength, vibrato);
  // True means the operation was recognised, even if no camera was found.
  return true;
}

}  // namespace ql
