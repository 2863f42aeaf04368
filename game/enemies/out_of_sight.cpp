#include "game/enemies/out_of_sight.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"

namespace ql {
namespace {

// A sphere round the body's centre that holds a giant, a bike or a shield and the shadow
// they cast (the sun stands 50 degrees high), and the widening of the view.
constexpr float kSightRadius = 60;
constexpr float kViewWidening = glm::radians(10.0f);

bool CameraMaySee(const Camera& camera, float aspect, const RenderSettings& look,
                  const Vec3& centre, float radius) {
  const Transform& t = camera.GetTransform();
  const Quat rotation = t.Rotation();
  const Vec3 d = centre - t.Position();
  if (look.fog && look.FogAmount(glm::length(d) - radius) >= 1) return false;
  const float z = glm::dot(d, rotation * kForward);
  if (z < -radius || z > camera.FarClip() + radius) return false;
  const float halfY = glm::radians(camera.FieldOfView()) * 0.5f;
  const float halfX = std::atan(std::tan(halfY) * aspect);
  auto within = [&](float side, float half) {
    const float a = std::min(half + kViewWidening, glm::radians(89.0f));
    return std::abs(side) <= z * std::tan(a) + radius / std::cos(a);
  };
  return within(glm::dot(d, rotation * kRight), halfX) &&
         within(glm::dot(d, rotation * kUp), halfY);
}

}  // namespace

bool OutOfSight(World& world, const SceneObject* hero, const Vec3& root, const Vec3& centre) {
  if (!hero) return false;
  const Vec3 away = hero->GetTransform().Position() - root;
  if (glm::dot(away, away) < kRagdollWakeDistance * kRagdollWakeDistance) return false;
  // Looked up, not installed: a world that draws nothing has no camera to hide from.
  const RenderScene* found = world.Service<RenderScene>();
  const Camera* camera = found ? found->MainCamera() : nullptr;
  if (!camera) return false;
  const RenderScene& scene = *found;
  const float aspect =
      scene.ScreenHeight() > 0 && scene.ScreenWidth() > 0
          ? static_cast<float>(scene.ScreenWidth()) / static_cast<float>(scene.ScreenHeight())
          : 2.0f;  // not known yet: as wide as any window
  return !CameraMaySee(*camera, aspect, scene.Settings(), centre, kSightRadius);
}

}  // namespace ql
