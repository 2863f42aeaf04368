/*
 * Checks that injected presses and releases reach the components of an object with a collider. The
 * box's centre is projected to a screen point, input is injected there, and a world step after
 * each injection lets it be handled before the counters are read.
 */
#include "app/collider_pointer.h"

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"

namespace ql {
namespace {

struct Clickable : Component {
  int downs = 0, clicks = 0;
  void OnPointerDown() override { ++downs; }
  void OnPointerClick() override { ++clicks; }
};

TEST(ColliderPointer, APressAndReleaseOverAColliderReachItsComponents) {
  World world;
  InputService& input = world.AddService(std::make_unique<InputService>());
  PhysicsWorld::Of(world);
  RenderScene::Of(world).SetScreenSize(540, 960);
  SceneObject& cameraObject = world.CreateObject("camera");
  cameraObject.SetTag("MainCamera");
  Camera& camera = cameraObject.AddComponent<Camera>();
  SceneObject& box = world.CreateObject("box");
  box.GetTransform().SetPosition({0, 0, 50});
  box.AddComponent<BoxCollider>().SetSize({10, 10, 10});
  Clickable& clickable = box.AddComponent<Clickable>();
  ColliderPointer pointer(world, input);
  world.Step(1.0f / 60);

  // The size must equal the one given to RenderScene above, or the point would not match the box
  // on screen.
  const Vec3 onScreen = camera.WorldToScreenPoint({0, 0, 50}, {540, 960});
  const Vec2 at{onScreen.x, onScreen.y};
  input.InjectDown(InputSource::Script, 1, at);
  world.Step(1.0f / 60);
  input.InjectUp(InputSource::Script, 1, at);
  world.Step(1.0f / 60);
  EXPECT_EQ(clickable.downs, 1);
  EXPECT_EQ(clickable.clicks, 1);

  // Released away from the collider: pressed, not clicked.
  input.InjectDown(InputSource::Script, 1, at);
  world.Step(1.0f / 60);
  // The point near the screen corner misses the box, so downs rises to 2 while clicks stays at 1.
  input.InjectUp(InputSource::Script, 1, {5, 5});
  world.Step(1.0f / 60);
  EXPECT_EQ(clickable.downs, 2);
  EXPECT_EQ(clickable.clicks, 1);
}

}  // namespace
}  // namespace ql
