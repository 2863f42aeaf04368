/*
 * Runs small gameplay and interface components in a bare world at a fixed step of 0.01 s and
 * compares scales, angles, alpha and raised events with values worked out by hand. Components with
 * authored fields are mostly built through Make, which fills them in before the object wakes;
 * several then need one frame to start. The event tests first create the two manager objects, then
 * listen, trigger and stop listening. Their listeners capture locals by reference, so they must be
 * removed before the test body ends.
 */
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input_service.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/tween/tween_system.h"
#include "game/progression/enable_disable_batch.h"
#include "game/progression/move_up_and_fade.h"
#include "game/progression/nine_slice_bone_holder.h"
#include "game/progression/on_button_click_send_event.h"
#include "game/progression/on_collision_send_event.h"
#include "game/progression/pulse.h"
#include "game/progression/rotate.h"
#include "game/progression/rotate_sequence.h"
#include "game/progression/rotate_transform.h"
#include "game/progression/scale_tween.h"
#include "game/runtime/event_delegate_manager.h"
#include "game/runtime/event_manager.h"

namespace ql {
namespace {

// The world is declared first because the initialisers of the two service references use it;
// members are initialised in declaration order.
struct SmallWorld : ::testing::Test {
  static constexpr float kFrame = 0.01f;
  World world;
  InputService& input = world.AddService(std::make_unique<InputService>());
  TweenSystem& tweens = world.AddService(std::make_unique<TweenSystem>(world));

  void Run(float seconds) {
    // Adding a half rounds to the nearest frame, so a quotient such as 79.99999 still gives 80
    // frames instead of being cut to 79.
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < frames; ++i) world.Step(kFrame);
  }
  // An object whose component is set up before it wakes, as data would author it.
  template <class T, class Setup>
  T& Make(const char* name, Setup setup) {
    SceneObject& o = world.CreateObject(name);
    // Added to an active object, the component would wake with its default fields. Setup also
    // receives the object, so it can add a label or button, or set the parent, before waking.
    o.SetActive(false);
    T& c = o.AddComponent<T>();
    setup(o, c);
    o.SetActive(true);
    return c;
  }
};

// At 90 degrees per second, one second gives 90 about y. The authored 30, 45 and 10 must be gone,
// or x and z would not be near 0. The tolerance of 1 degree covers one frame, which turns 0.9.
TEST_F(SmallWorld, RotateTurnsAQuarterPerSecondFromNoRotationWhateverTheAuthoredOrientation) {
  Rotate& r = Make<Rotate>("Coin", [](SceneObject& o, Rotate& c) {
    o.GetTransform().SetEulerAngles({30, 45, 10});
    c.direction = {0, 1, 0};
    c.speed = 90;
  });
  world.Step(kFrame);  // first frame: starts from zero
  Run(1);
  const Vec3 angles = r.Object().GetTransform().EulerAngles();
  EXPECT_NEAR(angles.x, 0, 1e-3f);
  EXPECT_NEAR(angles.y, 90, 1.0f);
  EXPECT_NEAR(angles.z, 0, 1e-3f);
}

// The single tween is over after 0.5 s and has to hold its target for the rest of the run. A loop
// goes up in 0.5 s and back in 0.5 s, so 3 s ends at scale 1 again.
TEST_F(SmallWorld, AScaleTweenWithoutLoopPlaysOnceAndStaysAtItsTarget) {
  ScaleTween& once = Make<ScaleTween>("Once", [](SceneObject&, ScaleTween& c) {
    c.duration = 0.5f;
    c.targetScale = Vec3(2);
  });
  ScaleTween& looped = Make<ScaleTween>("Looped", [](SceneObject&, ScaleTween& c) {
    c.duration = 0.5f;
    c.targetScale = Vec3(2);
    c.loop = true;
  });
  world.Step(kFrame);
  Run(3.0f);
  EXPECT_EQ(once.Object().GetTransform().LocalScale(), Vec3(2));
  EXPECT_FALSE(once.GetSequence().IsActive());
  EXPECT_NEAR(looped.Object().GetTransform().LocalScale().x, 1, 0.05f)
      << "back at the start after 3 round trips";
  EXPECT_TRUE(looped.GetSequence().IsActive());
}

// One second at a fifth of the speed advances both sequences by 0.2 s: the scale reaches 1 + 0.2 *
// 10 = 3 and the turn 0.2 * 90 = 18 degrees. Half a second at full speed then brings the scale to
// 0.7 of its way, 1 + 0.7 * 10 = 8.
TEST_F(SmallWorld, WhileAFingerIsDownTheSequencesRunAtAFifthOfTheirSpeed) {
  ScaleTween& scale = Make<ScaleTween>("Scale", [](SceneObject&, ScaleTween& c) {
    c.duration = 1;
    c.targetScale = Vec3(11);
  });
  RotateSequence& turn = Make<RotateSequence>("Turn", [](SceneObject&, RotateSequence& c) {
    c.rotations = {{0, 0, 90}};
    c.stepTime = 1;
  });
  world.Step(kFrame);
  input.InjectDown(InputSource::Script, 1, {10, 10});
  Run(1);
  EXPECT_NEAR(scale.Object().GetTransform().LocalScale().x, 3, 0.15f)
      << "a fifth of the way from 1 to 11";
  EXPECT_NEAR(turn.Object().GetTransform().LocalEulerAngles().z, 18, 1.0f);
  input.InjectUp(InputSource::Script, 1, {10, 10});
  Run(0.5f);
  EXPECT_NEAR(scale.Object().GetTransform().LocalScale().x, 8, 0.3f) << "full speed again";
}

// The handler is called directly with the payload an event would carry. The payload has to hold
// exactly a SceneObject pointer, since std::any does not convert between types. Naming an
// unrelated object must leave the sequence playing.
TEST_F(SmallWorld, RotateSequenceStopsWhenItsParentIsNamed) {
  SceneObject& trampoline = world.CreateObject("Trampoline");
  RotateSequence& turn = Make<RotateSequence>("Spring", [&](SceneObject& o, RotateSequence& c) {
    o.GetTransform().SetParent(&trampoline.GetTransform());
    c.rotations = {{0, 0, 90}, {0, 0, 0}};
  });
  world.Step(kFrame);
  SceneObject* other = &world.CreateObject("Other");
  turn.OnStopAnimationsInTrampoline(std::any(other));
  EXPECT_TRUE(turn.GetSequence().IsPlaying());
  turn.OnStopAnimationsInTrampoline(std::any(&trampoline));
  EXPECT_FALSE(turn.GetSequence().IsPlaying());
}

struct NineSliceCase {
  const char* name;
  Vec3 holder;
  // When true, the scaler is called directly with its second argument set; otherwise the scale
  // goes through the holder.
  bool bestFit;
  Vec3 corner;
};
class NineSlice : public SmallWorld, public ::testing::WithParamInterface<NineSliceCase> {};

// Without best fit only the holder is called, so the corner's result also shows that SetScale
// hands the scale down to the scaler on the child. The corner is therefore in place before the
// holder is added.
TEST_P(NineSlice, CornersCancelTheHoldersStretch) {
  const NineSliceCase& c = GetParam();
  SceneObject& piece = world.CreateObject("Platform");
  SceneObject& corner = world.CreateObject("Corner");
  corner.GetTransform().SetParent(&piece.GetTransform());
  NineSliceBoneScaler& scaler = corner.AddComponent<NineSliceBoneScaler>();
  if (c.bestFit) {
    scaler.ScaleAccordingToHolderScale(c.holder, true);
  } else {
    piece.AddComponent<NineSliceBoneHolder>().SetScale(c.holder);
    EXPECT_EQ(piece.GetTransform().LocalScale(), c.holder);
  }
  const Vec3 got = corner.GetTransform().LocalScale();
  EXPECT_NEAR(got.x, c.corner.x, 1e-5f);
  EXPECT_NEAR(got.y, c.corner.y, 1e-5f);
  EXPECT_NEAR(got.z, c.corner.z, 1e-5f);
}

// A plain corner takes the reciprocal of each axis: 4, 1, 2 gives 0.25, 1, 0.5. Best fit
// multiplies those by a common 1.5, so the corner keeps its proportions under the stretch (4 *
// 0.375 = 1 * 1.5 = 2 * 0.75). An axis of 0 has no reciprocal and is expected to give 0.01.
INSTANTIATE_TEST_SUITE_P(
    Scales, NineSlice,
    ::testing::Values(NineSliceCase{"Stretched", {4, 1, 2}, false, {0.25f, 1, 0.5f}},
                      NineSliceCase{"BestFit", {4, 1, 2}, true, {0.375f, 1.5f, 0.75f}},
                      NineSliceCase{"FlatAxis", {4, 0, 2}, false, {0.25f, 0.01f, 0.5f}},
                      NineSliceCase{"Unstretched", {1, 1, 1}, false, {1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The move ends at 0.5 s and the fade at 1 s, so the check at 0.8 s falls between them. A final y
// of 110 shows that moveTo is a destination, not an offset from the start at 10, which would give
// 120.
TEST_F(SmallWorld, MoveUpAndFadeEndsWithTheLongerOfItsTwoTweens) {
  MoveUpAndFade& text = Make<MoveUpAndFade>("Plus1", [](SceneObject& o, MoveUpAndFade& c) {
    o.AddComponent<RichTextLabel>();
    c.fadeTime = 1;
    c.moveTime = 0.5f;
    c.targetInitPoint = {0, 10};
    c.moveTo = {0, 110};
  });
  SceneObject& object = text.Object();
  // No frame has run yet, so the starting point must be applied on waking.
  EXPECT_EQ(object.GetTransform().LocalPosition(), Vec3(0, 10, 0));
  Run(0.8f);
  ASSERT_TRUE(object.ActiveSelf()) << "the move is over, the fade is not";
  EXPECT_NEAR(object.GetTransform().LocalPosition().y, 110, 1e-3f);
  EXPECT_LT(object.Get<RichTextLabel>()->Alpha(), 0.5f);
  EXPECT_GT(object.Get<RichTextLabel>()->Alpha(), 0.0f);
  // The object is destroyed during the next run, which leaves text and object dangling; the Ref
  // turns empty instead and can still be tested.
  Ref<SceneObject> watched = &object;
  Run(0.3f);
  EXPECT_FALSE(watched) << "hidden and destroyed after 1 s";
}

// The first run would have ended 0.4 s after the restart. Checking 0.6 s after it catches a
// leftover tween that hides the object early, and 1.1 s after it the second run must be over.
// destroyOnDone is off so that the object can be shown again and inspected at the end.
TEST_F(SmallWorld, AFlyUpShownAgainBeforeItsEndStartsOverAndIsNotCutShort) {
  MoveUpAndFade& text = Make<MoveUpAndFade>("KillText", [](SceneObject& o, MoveUpAndFade& c) {
    o.AddComponent<RichTextLabel>();
    c.fadeTime = 1;
    c.moveTime = 1;
    c.moveTo = {0, 100};
    c.destroyOnDone = false;
  });
  SceneObject& object = text.Object();
  Run(0.6f);
  object.SetActive(false);  // a second kill: the cheer is shown again
  object.SetActive(true);
  EXPECT_EQ(object.GetTransform().LocalPosition(), Vec3(0));
  EXPECT_FLOAT_EQ(object.Get<RichTextLabel>()->Alpha(), 1);
  Run(0.6f);
  ASSERT_TRUE(object.ActiveSelf()) << "the first run's end must not hide the second";
  EXPECT_GT(object.Get<RichTextLabel>()->Alpha(), 0.0f);
  Run(0.5f);
  EXPECT_FALSE(object.ActiveSelf()) << "hidden at the end of the second run";
  EXPECT_NEAR(object.GetTransform().LocalPosition().y, 100, 1e-3f);
}

TEST_F(SmallWorld, ABatchCallFromDataSwitchesTheNamedObjectsBelowItInOrder) {
  SceneObject& panel = world.CreateObject("Panels");
  EnableDisableBatch& batch = panel.AddComponent<EnableDisableBatch>();
  SceneObject& spot = world.CreateObject("Spot", &panel);
  SceneObject& text = world.CreateObject("Text", &spot);
  SceneObject& elsewhere = world.CreateObject("Text");  // same name, not below the batch
  std::vector<std::string> enabled;
  struct Journal : Component {
    std::vector<std::string>* out = nullptr;
    void OnEnable() override {
      // The pointer is still null when the component is added, so an enable at that moment is not
      // recorded.
      if (out) out->push_back(Object().Name());
    }
  };
  spot.AddComponent<Journal>().out = &enabled;
  text.AddComponent<Journal>().out = &enabled;
  spot.SetActive(false);
  text.SetActive(false);
  elsewhere.SetActive(false);
  // Drops whatever was recorded during setup, leaving only the enables caused by the batch calls.
  enabled.clear();
  // Spot is the parent of Text, and the journal must list them in the order of the arguments.
  ASSERT_TRUE(batch.ReceiveCall("enableBatch", {"Spot", "Text"}));
  EXPECT_EQ(enabled, (std::vector<std::string>{"Spot", "Text"}));
  EXPECT_FALSE(elsewhere.ActiveSelf());
  ASSERT_TRUE(batch.ReceiveCall("disableBatch", {"Spot"}));
  EXPECT_FALSE(spot.ActiveSelf());
  EXPECT_TRUE(text.ActiveSelf()) << "only the named object is switched";
  LogCapture log;
  // The return value says whether the method is known, not whether every name was found: a missing
  // name still gives true plus a warning, while the unknown method below gives false.
  EXPECT_TRUE(batch.ReceiveCall("enableBatch", {"Missing", "Spot"}));
  EXPECT_TRUE(spot.ActiveSelf()) << "a wrong name does not stop the rest";
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no object named \"Missing\""));
  EXPECT_FALSE(batch.ReceiveCall("toggleBatch", {"Spot"}));
}

// Calls the collision handler directly, without physics. Player is mapped twice and only OnBounce
// has a listener, so picking the earlier pair would leave the list empty and fail.
TEST_F(SmallWorld, ContactsRaiseTheEventMappedToTheOthersTagOnly) {
  world.CreateObject("Bus").AddComponent<EventManager>();
  world.CreateObject("Bindings").AddComponent<EventDelegateManager>();
  std::vector<std::string> raised;
  const CallbackKey key = EventManager::StartListening("OnBounce", [&](const EventPayload& data) {
    // The pointer form of any_cast gives null for another payload type instead of throwing, so a
    // mismatch is reported as a test failure.
    const CollisionData* hit = std::any_cast<CollisionData>(&data);
    ASSERT_NE(hit, nullptr);
    raised.push_back(hit->other ? hit->other->Name() : "?");
  });
  OnCollisionSendEvent& sender =
      Make<OnCollisionSendEvent>("Trampoline", [](SceneObject&, OnCollisionSendEvent& c) {
        c.tagToEventList = {{"Player", "OnOther"}, {"Player", "OnBounce"}};
      });
  SceneObject& hero = world.CreateObject("Hero");
  hero.SetTag("Player");
  SceneObject& crate = world.CreateObject("Crate");
  crate.SetTag("Crate");
  Collision withCrate;
  withCrate.object = &crate;
  sender.OnCollisionEnter(withCrate);
  EXPECT_TRUE(raised.empty()) << "an unmapped tag raises nothing";
  Collision withHero;
  withHero.object = &hero;
  sender.OnCollisionEnter(withHero);
  EXPECT_EQ(raised, std::vector<std::string>{"Hero"}) << "the later pair for a tag wins";
  EventManager::StopListening("OnBounce", key);
}

// The pool's near face is at x = -2 and a visitor has radius 0.5, so contact begins with its
// centre at -2.5. From -10 at 10 units per second that takes 0.75 s; 1.5 s carries it to about x =
// 5, beyond the far face, so entering, staying and leaving all happen within the run.
TEST_F(SmallWorld, EnteringATriggerRaisesTheMappedEventAtTheVisitorsPositionAndNothingForOthers) {
  world.CreateObject("Bus").AddComponent<EventManager>();
  world.CreateObject("Bindings").AddComponent<EventDelegateManager>();
  PhysicsWorld::Of(world);
  struct Raised {
    std::string who;
    Vec3 point;
  };
  std::vector<Raised> raised;
  const CallbackKey key = EventManager::StartListening("OnSplash", [&](const EventPayload& data) {
    const CollisionData* hit = std::any_cast<CollisionData>(&data);
    ASSERT_NE(hit, nullptr);
    raised.push_back({hit->other ? hit->other->Name() : "?", hit->point});
  });
  SceneObject& pool = world.CreateObject("Pool");
  // Inactive while the collider and the event map are filled in, so the trigger wakes fully
  // configured.
  pool.SetActive(false);
  BoxCollider& volume = pool.AddComponent<BoxCollider>();
  volume.SetSize({4, 4, 4});
  volume.SetTrigger(true);
  pool.AddComponent<OnCollisionSendEvent>().tagToEventList = {{"Player", "OnSplash"}};
  pool.SetActive(true);
  // Two visitors cross the volume one after the other: a crate first, then the hero.
  auto visitor = [&](const char* name, const char* tag, float y) -> RigidBody& {
    SceneObject& o = world.CreateObject(name);
    o.SetTag(tag);
    o.GetTransform().SetPosition({-10, y, 0});
    o.AddComponent<SphereCollider>().SetRadius(0.5f);
    RigidBody& body = o.AddComponent<RigidBody>();
    // Without gravity the visitor keeps its height, which lets the reported y be compared with -1
    // exactly.
    body.SetUseGravity(false);
    return body;
  };
  visitor("Crate", "Crate", 1).SetVelocity({10, 0, 0});
  Run(1.5f);
  EXPECT_TRUE(raised.empty()) << "an unmapped tag raises nothing";
  visitor("Hero", "Player", -1).SetVelocity({10, 0, 0});
  Run(1.5f);
  ASSERT_EQ(raised.size(), 1u) << "one enter, whatever the stay and exit";
  EXPECT_EQ(raised[0].who, "Hero");
  // A visitor moves 0.1 per frame, so the tolerance allows for a contact noticed a few frames off.
  EXPECT_NEAR(raised[0].point.x, -2.5f, 0.3f) << "where the hero touched the volume";
  EXPECT_FLOAT_EQ(raised[0].point.y, -1);
  EventManager::StopListening("OnSplash", key);
}

// One breath lasts 0.5 s up plus 0.5 s down. The run of 10.5 s starts at the small scale and makes
// ten whole breaths and one rise, ending at 1.5 again. The authored scales have only x and y, and
// z is expected to go to 0.
TEST_F(SmallWorld, APulseBreathesFlatBetweenItsTwoScalesAndKeepsLooping) {
  Pulse& pulse = Make<Pulse>("Icon", [](SceneObject&, Pulse& c) {
    c.scaleUpTo = {1.5f, 1.25f};
    c.scaleUpTime = 0.5f;
    c.scaleDownTo = {1, 1};
    c.scaleDownTime = 0.5f;
  });
  const Transform& t = pulse.GetTransform();
  world.Step(kFrame);  // first frame: the sequence starts
  Run(0.5f);
  EXPECT_NEAR(t.LocalScale().x, 1.5f, 0.02f);
  EXPECT_NEAR(t.LocalScale().y, 1.25f, 0.02f);
  EXPECT_NEAR(t.LocalScale().z, 0, 0.02f) << "a flat interface element";
  Run(0.5f);
  EXPECT_NEAR(t.LocalScale().x, 1, 0.02f);
  Run(10.5f);  // ten more breaths, then up again
  EXPECT_NEAR(t.LocalScale().x, 1.5f, 0.03f) << "still breathing";
}

// Half a second at 90 degrees per second is a roll of 45, in the negative direction about z.
// Adding 360 before fmod makes -45 and 315 compare alike, whichever form the angles come back in.
// Once disabled, a further half second must not change the angle.
TEST_F(SmallWorld, RotateTransformRollsOnlyWhileEnabledAndDropsTheOtherTilts) {
  RotateTransform& roll = Make<RotateTransform>("Spinner", [](SceneObject& o, RotateTransform& c) {
    o.GetTransform().SetEulerAngles({20, 30, 0});
    c.m_RotationSpeed = 90;
  });
  Run(0.5f);
  const Vec3 angles = roll.Object().GetTransform().EulerAngles();
  EXPECT_NEAR(angles.x, 0, 1e-3f);
  EXPECT_NEAR(angles.y, 0, 1e-3f);
  EXPECT_NEAR(std::fmod(angles.z + 360, 360.0f), 315, 1.0f) << "a roll of -45 degrees";
  roll.SetEnabled(false);
  EXPECT_FALSE(roll.IsRotation());
  Run(0.5f);
  EXPECT_NEAR(std::fmod(roll.Object().GetTransform().EulerAngles().z + 360, 360.0f), 315, 1.0f);
}

// Invokes the button's click directly, with no pointer or layout involved. The authored value has
// to arrive as a std::string; a payload of another type would be recorded as "(none)" and fail the
// comparison.
TEST_F(SmallWorld, AButtonClickRaisesItsEventWithItsValue) {
  world.CreateObject("Bus").AddComponent<EventManager>();
  world.CreateObject("Bindings").AddComponent<EventDelegateManager>();
  std::vector<std::string> got;
  const CallbackKey key = EventManager::StartListening("OnRetry", [&](const EventPayload& data) {
    const std::string* text = std::any_cast<std::string>(&data);
    got.push_back(text ? *text : "(none)");
  });
  OnButtonClickSendEvent& sender =
      Make<OnButtonClickSendEvent>("Retry", [](SceneObject& o, OnButtonClickSendEvent& c) {
        o.AddComponent<UiButton>();
        c.eventName = "OnRetry";
        c.value = "level";
      });
  world.Step(kFrame);  // first frame: listens to its button
  sender.Object().Get<UiButton>()->onClick.Invoke();
  EXPECT_EQ(got, std::vector<std::string>{"level"});
  EventManager::StopListening("OnRetry", key);
}

}  // namespace
}  // namespace ql
