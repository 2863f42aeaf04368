// Camera: a perspective view from its object's pose. The view looks along the object's
// forward axis (+Z) with +X to the right of the picture and +Y up, i.e. the world's
// left-handed visual frame; the matrices below mirror Z so that glm's right-handed clip
// space shows it the right way round.
//
// Screen points are pixels of the render target (RenderScene's screen size unless given),
// origin at the bottom left, y up; a screen point's z is the depth in world units along the
// camera's forward axis. The main camera is the first live camera tagged "MainCamera".
// Costs: every conversion rebuilds the matrices from the transform (a few hundred flops).
#pragma once

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/core/ray.h"

namespace ql {

class World;

enum class CameraClear { Sky, SolidColor };

template <>
struct EnumNames<CameraClear> {
  static constexpr std::pair<CameraClear, const char*> kEntries[] = {{CameraClear::Sky, "Sky"},
                                                                     {CameraClear::SolidColor, "SolidColor"}};
};

class Camera : public Component {
 public:
  static Camera* Main(World& world);

  void OnEnable() override;
  void OnDisable() override;

  // Vertical field of view in degrees.
  float FieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees);
  float NearClip() const { return nearClip_; }
  float FarClip() const { return farClip_; }
  void SetClipPlanes(float nearClip, float farClip);
  CameraClear Clear() const { return clear_; }
  void SetClear(CameraClear clear) { clear_ = clear; }
  const Color& BackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(const Color& color) { backgroundColor_ = color; }

  // World to view (mirrored Z: view-space -Z is the camera's forward).
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;

  // Conversions against the current screen size, or an explicit one.
  Ray ScreenPointToRay(const Vec2& screenPoint) const;
  Ray ScreenPointToRay(const Vec2& screenPoint, const Vec2& screenSize) const;
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 WorldToScreenPoint(const Vec3& world, const Vec2& screenSize) const;
  // screenPoint.z is the depth along the forward axis.
  Vec3 ScreenToWorldPoint(const Vec3& screenPoint) const;
  Vec3 ScreenToWorldPoint(const Vec3& screenPoint, const Vec2& screenSize) const;

  static void DeclareFields(FieldList<Camera>& f) {
    f.Add("fieldOfView", &Camera::fieldOfView_)
        .Add("nearClip", &Camera::nearClip_)
        .Add("farClip", &Camera::farClip_)
        .Add("clear", &Camera::clear_)
        .Add("backgroundColor", &Camera::backgroundColor_);
  }

 private:
  Vec2 CurrentScreenSize() const;

  float fieldOfView_ = 46.5f;
  float nearClip_ = 0.3f;
  float farClip_ = 1000;
  CameraClear clear_ = CameraClear::Sky;
  Color backgroundColor_{0.55f, 0.78f, 0.95f, 1};
};

}  // namespace ql
