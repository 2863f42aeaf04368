// Dragging "Movable" bodies within their limits, and the announcements of presses that grab
// nothing.
#include <gtest/gtest.h>

#include "engine/input/input_service.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "game/hero/drag_config.h"
#include "game/hero/object_dragger_halvik.h"
#include "game/register_game_types.h"

namespace ql {
namespace {

// A camera, a dragger and scripted mouse input share one small world. Subscriptions are made
// through the class, not through the dragger object, so the fixture keeps each key it gets from
// Listen and must hand it back itself.
struct Dragging : ::testing::Test {
  World world;
  InputService* input = nullptr;
  Camera* camera = nullptr;
  ObjectDraggerHalvik* dragger = nullptr;
  std::vector<CallbackKey> keys;
  int downs = 0;
  int ups = 0;

  // Both screen sizes must match, because ScreenOf takes its points from the camera and the
  // helpers inject those same points as mouse positions. With the camera at z -20, a box at z 0
  // lies 20 units in front of it.
  Dragging() {
    RegisterGameTypes();
    input = &world.AddService(std::make_unique<InputService>());
    PhysicsWorld::Of(world);
    RenderScene::Of(world).SetScreenSize(540, 960);
    input->SetScreenSize({540, 960});
    SceneObject& cam = world.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.GetTransform().SetPosition({0, 0, -20});
    camera = &cam.AddComponent<Camera>();
    dragger = &world.CreateObject("Dragger").AddComponent<ObjectDraggerHalvik>();
  }
  // The callbacks capture this fixture, so they must be gone before its counters are. Listen puts
  // both kinds of key in one list, so each key is offered to both unsubscribe calls.
  ~Dragging() override {
    for (const CallbackKey& key : keys) {
      ObjectDraggerHalvik::UnsubscribeNonMovableMouseDown(key);
      ObjectDraggerHalvik::UnsubscribeNonMovableMouseUp(key);
    }
  }
  void Listen() {
    keys.push_back(ObjectDraggerHalvik::SubscribeNonMovableMouseDown([this] { ++downs; }));
    keys.push_back(ObjectDraggerHalvik::SubscribeNonMovableMouseUp([this] { ++ups; }));
  }
  // The kinematic body keeps the box from falling, so movement seen in a test comes from the drag.
  // The closing step gives the new collider a frame before anything presses on it.
  SceneObject& Box(Vec3 at, const char* tag, bool body = true) {
    SceneObject& o = world.CreateObject("Box");
    o.SetTag(tag);
    o.GetTransform().SetPosition(at);
    o.AddComponent<BoxCollider>().SetSize({2, 2, 2});
    if (body) {
      RigidBody& rb = o.AddComponent<RigidBody>();
      rb.SetKinematic(true);
    }
    world.Step(1.0f / 60);
    return o;
  }
  Vec2 ScreenOf(Vec3 p) const {
    const Vec3 s = camera->WorldToScreenPoint(p);
    return {s.x, s.y};
  }
  // Like Move and Lift, this injects one event and then runs one frame, so the parts of a gesture
  // fall in separate frames.
  void Press(Vec2 at) {
    input->InjectDown(InputSource::Mouse, 0, at);
    world.Step(1.0f / 60);
  }
  void Move(Vec2 to) {
    input->InjectMove(InputSource::Mouse, 0, to);
    world.Step(1.0f / 60);
  }
  void Lift(Vec2 at) {
    input->InjectUp(InputSource::Mouse, 0, at);
    world.Step(1.0f / 60);
  }
};

// A null tag means that no box is made at all, and body then has no effect.
struct GrabCase {
  const char* name;
  const char* tag;
  bool body;
  float depth;  // the box's distance beyond the camera
};

class GrabsNothing : public Dragging, public ::testing::WithParamInterface<GrabCase> {};

TEST_P(GrabsNothing, AndAnnouncesThePressAndItsRelease) {
  const GrabCase& c = GetParam();
  Listen();
  // Turns a distance from the camera into a world z: 20 gives 0, and 1100 gives 1080.
  const Vec3 at{0, 0, c.depth - 20};
  if (c.tag) Box(at, c.tag, c.body);
  Press(ScreenOf(at));
  EXPECT_EQ(dragger->draggingObject.Get(), nullptr);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 0);
  Lift(ScreenOf(at));
  EXPECT_EQ(ups, 1);
}

// Each row leaves out one thing a grab needs: the tag, the body, the box itself, or the reach. The
// last box has both tag and body, so only its distance can keep it from being grabbed.
INSTANTIATE_TEST_SUITE_P(Dragging, GrabsNothing,
                         ::testing::Values(GrabCase{"UntaggedBody", "Untagged", true, 20},
                                           GrabCase{"MovableWithoutBody", "Movable", false, 20},
                                           GrabCase{"Nothing", nullptr, true, 20},
                                           GrabCase{"BeyondAThousandUnits", "Movable", true, 1100}),
                         [](const ::testing::TestParamInfo<GrabCase>& info) {
                           // Becomes the last part of the test's name, where gtest accepts no
                           // spaces.
                           return std::string(info.param.name);
                         });

TEST_F(Dragging, APressThatGrabsNothingWithoutListenersRaisesNoRelease) {
  Press({10, 10});
  EXPECT_FALSE(dragger->didNonMovableMouseDown);
  Listen();  // a listener that arrives before the release hears nothing
  Lift({10, 10});
  EXPECT_EQ(ups, 0);
}

TEST_F(Dragging, AMovableBodyFollowsThePointerAtItsDepthWithinItsConstraints) {
  SceneObject& box = Box({0, 0, 0}, "Movable");
  DragConfig& config = box.AddComponent<DragConfig>();
  config.axisesToFreeze = {DragConfig::Axis::Z};
  config.constraints = {{DragConfig::Axis::X, -3, 3}};
  Listen();
  // The press lands half a unit right of the box's centre, measured at the box's own depth. That
  // 0.5 must stay between pointer and centre for the whole drag, so a pointer at x 2.5 puts the
  // box at 2.
  Press(ScreenOf({0.5f, 0, 0}));
  ASSERT_EQ(dragger->draggingObject.Get(), &box);
  EXPECT_EQ(downs, 0);
  Move(ScreenOf({2.5f, 1, 0}));
  EXPECT_NEAR(box.GetTransform().LocalPosition().x, 2, 1e-3f) << "the grab offset is kept";
  EXPECT_NEAR(box.GetTransform().LocalPosition().y, 1, 1e-3f);
  EXPECT_NEAR(box.GetTransform().LocalPosition().z, 0, 1e-3f);
  // Less the grab offset, the pointer asks for x 8.5, and the constraint cuts that to 3.
  Move(ScreenOf({9, 1, 0}));
  EXPECT_NEAR(box.GetTransform().LocalPosition().x, 3, 1e-3f);
  Lift(ScreenOf({9, 1, 0}));
  EXPECT_EQ(dragger->draggingObject.Get(), nullptr);
  // This press grabbed a box, so neither it nor its release counts as a non-movable one.
  EXPECT_EQ(ups, 0);
  Move(ScreenOf({0, 0, 0}));
  EXPECT_NEAR(box.GetTransform().LocalPosition().x, 3, 1e-3f) << "released: stays";
}

TEST_F(Dragging, AllAxesFrozenLeavesTheObjectInPlace) {
  SceneObject& box = Box({1, 2, 0}, "Movable");
  box.AddComponent<DragConfig>().axisesToFreeze = {DragConfig::Axis::X, DragConfig::Axis::Y,
                                                   DragConfig::Axis::Z};
  Press(ScreenOf({1, 2, 0}));
  ASSERT_EQ(dragger->draggingObject.Get(), &box);
  // Freezing every axis does not prevent the grab; it only cancels the movement the pointer asks
  // for.
  Move(ScreenOf({5, -3, 0}));
  EXPECT_NEAR(glm::length(box.GetTransform().LocalPosition() - Vec3(1, 2, 0)), 0, 1e-4f);
}

TEST_F(Dragging, AReversedConstraintFollowsTheOrdinaryClamp) {
  SceneObject& box = Box({0, 0, 0}, "Movable");
  // The minimum is 2 and the maximum -2, so the order of the two comparisons decides the result.
  // The minimum is tested first: 1 is below 2 and becomes 2, while 3 passes that test, is above -2
  // and becomes -2.
  box.AddComponent<DragConfig>().constraints = {{DragConfig::Axis::X, 2, -2}};
  Press(ScreenOf({0, 0, 0}));
  ASSERT_EQ(dragger->draggingObject.Get(), &box);
  Move(ScreenOf({1, 0, 0}));
  EXPECT_NEAR(box.GetTransform().LocalPosition().x, 2, 1e-3f) << "below the minimum: the minimum";
  Move(ScreenOf({3, 0, 0}));
  EXPECT_NEAR(box.GetTransform().LocalPosition().x, -2, 1e-3f)
      << "otherwise above the maximum: the maximum";
}

}  // namespace
}  // namespace ql
