/*
 * Derives view and projection matrices from the object's pose and the lens fields, and converts
 * between pixels and world space with them. While enabled, a camera is listed in its world's
 * RenderScene, which also picks the main camera and supplies the screen size for the short
 * overloads. Nothing is cached, so a moved transform or changed field takes effect on the next
 * call.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/render_scene.h"

namespace ql {

Camera* Camera::Main(World& world) { return RenderScene::Of(world).MainCamera(); }

void Camera::OnEnable() { RenderScene::Of(GetWorld()).Add(*this); }
void Camera::OnDisable() { RenderScene::Of(GetWorld()).Remove(*this); }

void Camera::SetFieldOfView(float degrees) { fieldOfView_ = std::clamp(degrees, 1e-3f, 179.0f); }

// The far plane is kept at least 0.1% beyond the near one, so the depth range cannot collapse to
// zero: (10, 5) becomes 10 and 10.01.
void Camera::SetClipPlanes(float nearClip, float farClip) {
  nearClip_ = std::max(nearClip, 1e-4f);
  farClip_ = std::max(farClip, nearClip_ * 1.001f);
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  const Mat4 worldFromCamera = glm::translate(Mat4(1), t.Position()) * glm::mat4_cast(t.Rotation());
  // The mirror is applied after the inverse pose, so a point 10 units ahead, at camera z +10, ends
  // at view z -10.
  return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(worldFromCamera);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  // Data may hold any numbers; keep the matrix finite.
  const float fov = std::clamp(fieldOfView_, 1e-3f, 179.0f);
  const float nearClip = std::max(nearClip_, 1e-4f);
  const float farClip = std::max(farClip_, nearClip * 1.001f);
  return glm::perspective(glm::radians(fov), aspect > 0 ? aspect : 1.0f, nearClip, farClip);
}

Vec2 Camera::CurrentScreenSize() const {
  const RenderScene& scene = RenderScene::Of(GetWorld());
  return {static_cast<float>(scene.ScreenWidth()), static_cast<float>(scene.ScreenHeight())};
}

Ray Camera::ScreenPointToRay(const Vec2& p) const { return ScreenPointToRay(p, CurrentScreenSize()); }
Vec3 Camera::WorldToScreenPoint(const Vec3& w) const { return WorldToScreenPoint(w, CurrentScreenSize()); }
Vec3 Camera::ScreenToWorldPoint(const Vec3& p) const { return ScreenToWorldPoint(p, CurrentScreenSize()); }

Ray Camera::ScreenPointToRay(const Vec2& p, const Vec2& size) const {
  const Mat4 inv = glm::inverse(ProjectionMatrix(size.x / size.y) * ViewMatrix());
  // Pixels map to -1..1 across the picture: on an 800 wide screen, x = 600 gives 0.5.
  const Vec2 ndc(2 * p.x / size.x - 1, 2 * p.y / size.y - 1);
  Vec4 a = inv * Vec4(ndc, -1, 1);
  Vec4 b = inv * Vec4(ndc, 1, 1);
  const Vec3 nearPoint = Vec3(a) / a.w;
  const Vec3 farPoint = Vec3(b) / b.w;
  return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& w, const Vec2& size) const {
  const Mat4 view = ViewMatrix();
  const Vec4 v = view * Vec4(w, 1);
  const Vec4 clip = ProjectionMatrix(size.x / size.y) * v;
  const float depth = -v.z;  // along the camera's forward axis
  // A point in the camera's own plane has no projection, so the screen centre stands in and the
  // division by w is avoided.
  if (std::abs(clip.w) < 1e-12f) return {size.x * 0.5f, size.y * 0.5f, depth};
  const Vec2 ndc = Vec2(clip) / clip.w;
  return {(ndc.x + 1) * 0.5f * size.x, (ndc.y + 1) * 0.5f * size.y, depth};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& p, const Vec2& size) const {
  // The point at the given forward depth on the ray through the screen point.
  const Mat4 proj = ProjectionMatrix(size.x / size.y);
  const Vec2 ndc(2 * p.x / size.x - 1, 2 * p.y / size.y - 1);
  // Undoes the projection's scale at this depth. With a 90 degree field of view and aspect 2 the
  // diagonal is 0.5 and 1, so ndc (0.5, 0.5) at depth 10 gives (10, 5, 10). Z stays positive
  // because this is the object's frame, not the mirrored view.
  const Vec3 local(ndc.x * p.z / proj[0][0], ndc.y * p.z / proj[1][1], p.z);
  const Transform& t = GetTransform();
  return t.Position() + t.Rotation() * local;
}

}  // namespace ql
