// Screen and world conversions of the camera, checked against the left-handed visual frame.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"

namespace ql {
namespace {

// Passed explicitly to most conversions here, so the expected numbers do not rest on the scene's
// own screen size. The centre is half of each side: (270, 480).
constexpr Vec2 kScreen{540, 960};

struct CameraFixture : ::testing::Test {
  World world;
  Camera* camera = nullptr;
  // Each call creates a new tagged object and repoints the fixture's camera at it. The returned
  // reference is only good while the world keeps that object.
  Camera& Place(const Vec3& position, const Vec3& euler, float fov = 46.5f) {
    SceneObject& o = world.CreateObject("Camera");
    o.SetTag("MainCamera");
    o.GetTransform().SetPosition(position);
    o.GetTransform().SetEulerAngles(euler);
    camera = &o.AddComponent<Camera>();
    camera->SetFieldOfView(fov);
    return *camera;
  }
};

TEST_F(CameraFixture, WorldAxesLandWhereTheVisualFrameSays) {
  Camera& cam = Place({0, 0, 0}, {0, 0, 0});
  // A point on the forward axis must land in the middle at any field of view. The z that comes
  // back is the depth in world units, 10 here, not a normalised value.
  const Vec3 centre = cam.WorldToScreenPoint({0, 0, 10}, kScreen);
  EXPECT_NEAR(centre.x, 270, 1e-3);
  EXPECT_NEAR(centre.y, 480, 1e-3);
  EXPECT_NEAR(centre.z, 10, 1e-4);
  // +X is to the right of the picture, +Y up (origin bottom left).
  EXPECT_GT(cam.WorldToScreenPoint({2, 0, 10}, kScreen).x, 300);
  EXPECT_GT(cam.WorldToScreenPoint({0, 2, 10}, kScreen).y, 500);
  // Behind the camera the depth is negative.
  EXPECT_LT(cam.WorldToScreenPoint({0, 0, -5}, kScreen).z, 0);
}

TEST_F(CameraFixture, ScreenToWorldAndBackRoundTrip) {
  // A camera turned and tilted, so that a mix-up of axes or handedness shows.
  Camera& cam = Place({3, 12, -20}, {14, 33, 5}, 50);
  // Each entry is x, y and depth. Opposite corners and depths from 0.5 to 250 are included because
  // an error in scale or aspect would vanish at the centre.
  const Vec3 points[] = {{270, 480, 10}, {0, 0, 1}, {540, 960, 250}, {100, 700, 37.5f}, {539, 1, 0.5f}};
  for (const Vec3& p : points) {
    const Vec3 world = cam.ScreenToWorldPoint(p, kScreen);
    const Vec3 back = cam.WorldToScreenPoint(world, kScreen);
    EXPECT_NEAR(back.x, p.x, 1e-2) << "screen point " << p.x << "," << p.y << "," << p.z;
    EXPECT_NEAR(back.y, p.y, 1e-2);
    EXPECT_NEAR(back.z, p.z, 1e-3);
    // The depth is measured along the camera's forward axis.
    EXPECT_NEAR(glm::dot(world - cam.GetTransform().Position(), cam.GetTransform().Forward()), p.z, 1e-3);
  }
}

TEST_F(CameraFixture, RayThroughAScreenPointHitsWhatIsDrawnThere) {
  Camera& cam = Place({-4, 9.18f, -20.4f}, {12, -20, 0});
  const Vec2 points[] = {{270, 480}, {10, 950}, {530, 20}, {400.5f, 123.25f}};
  for (const Vec2& p : points) {
    const Ray ray = cam.ScreenPointToRay(p, kScreen);
    EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5);
    // Every point along the ray must project to the same pixel. A misplaced origin shows most at
    // distance 1, while at 300 the direction decides almost alone.
    for (float t : {1.0f, 40.0f, 300.0f}) {
      const Vec3 s = cam.WorldToScreenPoint(ray.GetPoint(t), kScreen);
      EXPECT_NEAR(s.x, p.x, 2e-2) << "at distance " << t;
      EXPECT_NEAR(s.y, p.y, 2e-2) << "at distance " << t;
    }
  }
  // The centre ray is the forward axis.
  const Ray centre = cam.ScreenPointToRay({270, 480}, kScreen);
  EXPECT_GT(glm::dot(centre.direction, cam.GetTransform().Forward()), 0.99999f);
}

TEST_F(CameraFixture, ConversionsUseTheCurrentScreenSize) {
  Camera& cam = Place({0, 0, 0}, {0, 0, 0});
  // The overload without a size must read this one: the centre becomes (540, 960), where kScreen
  // would give (270, 480).
  RenderScene::Of(world).SetScreenSize(1080, 1920);
  const Vec3 centre = cam.WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(centre.x, 540, 1e-3);
  EXPECT_NEAR(centre.y, 960, 1e-3);
}

TEST_F(CameraFixture, MainCameraIsTheFirstLiveTaggedOne) {
  // The untagged camera comes first, so a lookup that settled for just any camera would fail the
  // null check.
  SceneObject& untagged = world.CreateObject("Other");
  untagged.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(world), nullptr);
  Camera& cam = Place({0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(Camera::Main(world), &cam);
  cam.SetEnabled(false);
  EXPECT_EQ(Camera::Main(world), nullptr);
  cam.SetEnabled(true);
  EXPECT_EQ(Camera::Main(world), &cam);
  world.Destroy(cam.Object());
  // Main is checked only after a step, so the test does not require the camera to be gone within
  // the frame that destroys it. From here on cam must not be used.
  world.Step(0.02f);
  EXPECT_EQ(Camera::Main(world), nullptr);
}

TEST_F(CameraFixture, NonsenseLensValuesStayFinite) {
  Camera& cam = Place({0, 0, 0}, {0, 0, 0});
  // The tangent of a zero angle is 0, and a perspective matrix divides by it. The clip planes are
  // both negative and in reverse order.
  cam.SetFieldOfView(0);
  cam.SetClipPlanes(-1, -5);
  const Mat4 p = cam.ProjectionMatrix(0);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(p[c][r]));
}

}  // namespace
}  // namespace ql
