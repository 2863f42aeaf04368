/*
 * Exercises the sound and vibration switches and the panel that holds them, from direct calls on a
 * bare component up to taps on the interface built from its template. A switch's state shows in
 * places that must agree: the component's own flag, the controller's flag, the stored preference
 * and the On and Off child pictures. Injected fingers reach the interface through the fixture's
 * wiring, and a collider through a ColliderPointer. Switches and panels get one frame after
 * creation before they are read or tapped.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/collider_pointer.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "engine/ui/ui_image.h"
#include "game/progression/haptik_controller.h"
#include "game/progression/settings_handler.h"
#include "game/progression/volume_controller.h"
#include "game/runtime/constants.h"
#include "tests/progression/presentation_world.h"

namespace ql {
namespace {

// The sound switch and the vibration switch follow one pattern; a case says how to reach each.
struct SwitchCase {
  // Used twice: as the suffix of the generated test name, so it must be unique and made of letters
  // and digits, and as the start of the object's name, as in "SoundSwitch".
  const char* name;
  std::string_view key;
  std::function<bool(const GameController&)> flag;
  std::function<void(GameController&, bool)> setFlag;
  std::function<void(SceneObject&)> add;
  std::function<void(SceneObject&)> toggle;
  std::function<bool(SceneObject&)> shown;  // the switch's own flag
};

// The two components name their members differently (Toggle and isMusicOn against toggle and
// isVibrationOn), so the lambdas bridge the names and one test body serves both.
const SwitchCase kSwitches[] = {
    {"Sound", HalvikConstants::KEY_CAN_PLAY_SOUND,
     [](const GameController& c) { return c.CanPlaySound(); },
     [](GameController& c, bool on) { c.SetCanPlaySound(on); },
     [](SceneObject& o) { o.AddComponent<VolumeController>(); },
     [](SceneObject& o) { o.Get<VolumeController>()->Toggle(); },
     [](SceneObject& o) { return o.Get<VolumeController>()->isMusicOn; }},
    {"Vibration", HalvikConstants::KEY_CAN_PLAY_HAPTIC,
     [](const GameController& c) { return c.CanPlayHaptik(); },
     [](GameController& c, bool on) { c.SetCanPlayHaptik(on); },
     [](SceneObject& o) { o.AddComponent<HaptikController>(); },
     [](SceneObject& o) { o.Get<HaptikController>()->toggle(); },
     [](SceneObject& o) { return o.Get<HaptikController>()->isVibrationOn; }},
};

struct Switch : test::PresentationWorld, ::testing::WithParamInterface<SwitchCase> {
  SceneObject* on = nullptr;
  SceneObject* off = nullptr;

  // Builds the smallest switch by hand: the On picture is the first child and the Off picture the
  // second, the same order the panel test below expects of the template.
  SceneObject& MakeSwitch() {
    SceneObject& o = world->CreateObject(std::string(GetParam().name) + "Switch");
    on = &world->CreateObject("On", &o);
    off = &world->CreateObject("Off", &o);
    GetParam().add(o);
    Run(kFrame);  // its first frame reads the flag
    return o;
  }
  // The fallback of -1 is neither value a switch stores, so a key that was never written cannot
  // pass for "off".
  std::int64_t Stored() {
    return world->Service<PreferencesService>()->Store().GetInt(GetParam().key, -1);
  }
  // "on" or "off" for the pictures shown, "both" or "none" when they disagree.
  std::string Pictures() const {
    const bool a = on->ActiveSelf(), b = off->ActiveSelf();
    return a && b ? "both" : a ? "on" : b ? "off" : "none";
  }
};

// The temporary profile starts empty, so the first checks also show that a switch with nothing
// stored begins on. The second toggle must write 1, not merely drop the stored 0.
TEST_P(Switch, TogglingTwiceRestoresTheFlagTheStoredValueAndThePictures) {
  SceneObject& s = MakeSwitch();
  EXPECT_TRUE(GetParam().shown(s));
  EXPECT_EQ(Pictures(), "on");

  GetParam().toggle(s);
  EXPECT_FALSE(GetParam().shown(s));
  EXPECT_FALSE(GetParam().flag(*controller));
  EXPECT_EQ(Stored(), 0);
  EXPECT_EQ(Pictures(), "off");

  GetParam().toggle(s);
  EXPECT_TRUE(GetParam().shown(s));
  EXPECT_TRUE(GetParam().flag(*controller));
  EXPECT_EQ(Stored(), 1);
  EXPECT_EQ(Pictures(), "on");
}

// The flag is set on the controller with no switch present. Close destroys the world and Open
// builds another over the same profile, renewing the controller pointer, so the switch has to be
// made after Open.
TEST_P(Switch, TheNextRunStartsFromTheStoredFlag) {
  GetParam().setFlag(*controller, false);
  Close();
  Open();
  SceneObject& s = MakeSwitch();
  EXPECT_FALSE(GetParam().shown(s));
  EXPECT_EQ(Pictures(), "off");
}

using SwitchOnCollider = test::PresentationWorld;

INSTANTIATE_TEST_SUITE_P(Switches, Switch, ::testing::ValuesIn(kSwitches),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                           return info.param.name;
                         });

TEST_F(SwitchOnCollider, VibrationSwitchFlipsWhenThePointerIsReleasedOverItsOwnCollider) {
  PhysicsWorld::Of(*world);
  // Uses the same size that WorldToScreenPoint gets below, so the computed point and the tap share
  // one pixel space.
  RenderScene::Of(*world).SetScreenSize(static_cast<int>(kScreen.x), static_cast<int>(kScreen.y));
  SceneObject& cameraObject = world->CreateObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  Camera& camera = cameraObject.AddComponent<Camera>();
  SceneObject& box = world->CreateObject("VibrationSwitch");
  box.GetTransform().SetPosition({0, 0, 50});
  box.AddComponent<BoxCollider>().SetSize({10, 10, 10});
  world->CreateObject("On", &box);
  world->CreateObject("Off", &box);
  HaptikController& haptik = box.AddComponent<HaptikController>();
  // Keeps references to the world and the input service; as a local it is destroyed before the
  // fixture that owns them.
  ColliderPointer pointer(*world, *input);
  Run(kFrame);
  const Vec3 p = camera.WorldToScreenPoint({0, 0, 50}, kScreen);
  const Vec2 over{p.x, p.y};

  Tap(over);
  EXPECT_FALSE(haptik.isVibrationOn);
  EXPECT_FALSE(controller->CanPlayHaptik());

  // Pressed over it but released elsewhere: no change.
  input->InjectDown(InputSource::Script, 1, over);
  // The finger stays down for two frames, as in Tap, so only the place of release differs from a
  // working tap.
  Run(2 * kFrame);
  input->InjectUp(InputSource::Script, 1, {5, 5});
  Run(2 * kFrame);
  // The first tap left the switch off, so a wrongly accepted release would show here as true.
  EXPECT_FALSE(haptik.isVibrationOn);

  Tap(over);
  EXPECT_TRUE(haptik.isVibrationOn);
  EXPECT_TRUE(controller->CanPlayHaptik());
}

// The game's settings interface, read from its template, tapped through the input service as
// a touch screen would.
struct SettingsPanelTaps {
  const char* name;
  std::vector<std::string> taps;  // "button", "world", "sound" (switch), "panel" (its background)
  bool open;
};

struct SettingsPanel : test::PresentationWorld, ::testing::WithParamInterface<SettingsPanelTaps> {
  SceneObject* root = nullptr;
  SettingsHandler* handler = nullptr;

  // The fixture's constructor has already opened the world. A failed assertion here keeps the test
  // body from running with a null handler.
  void SetUp() override {
    root = &FromData("templates/ui/settings.json");
    handler = root->GetInChildren<SettingsHandler>();
    ASSERT_NE(handler, nullptr);
    Run(kFrame);
  }
  // A missing name is recorded as a failure and the root is returned instead, so the test goes on
  // without dereferencing null.
  SceneObject& Named(const std::string& name) {
    SceneObject* found = Find(*root, name);
    EXPECT_NE(found, nullptr) << name;
    return found ? *found : *root;
  }
  // Searches depth first, testing an object before its children, so the first match in that order
  // wins when a name occurs twice. Inactive objects are found too, as the closed panel shows.
  static SceneObject* Find(SceneObject& o, const std::string& name) {
    if (o.Name() == name) return &o;
    for (Transform* child : o.GetTransform().Children()) {
      if (SceneObject* found = Find(child->Object(), name)) return found;
    }
    return nullptr;
  }
  SceneObject& Panel() { return Named("Panel"); }
  // Any name not listed falls through to the world point (270, 320), so a misspelt target would
  // silently count as a tap on the world.
  Vec2 PointOf(const std::string& target) {
    if (target == "button") return CentreOf(Named("SettingsButton"));
    if (target == "sound") return CentreOf(Named("SoundSwitch"));
    if (target == "panel") return CentreOf(Panel());  // between the two switches
    return {kScreen.x / 2, kScreen.y / 3};            // the game world
  }
};

TEST_P(SettingsPanel, TapsOpenAndCloseThePanelAsAPlayerExpects) {
  ASSERT_FALSE(Panel().ActiveSelf()) << "the panel starts closed";
  for (const std::string& target : GetParam().taps) {
    // Worked out anew before each tap, because an earlier tap may have opened the panel and
    // CentreOf lays the interface out first.
    const Vec2 at = PointOf(target);
    Tap(at);
  }
  // The handler's flag and the panel's active state are checked separately, since either could
  // change without the other.
  EXPECT_EQ(handler->isSettingsOpen, GetParam().open);
  EXPECT_EQ(Panel().ActiveSelf(), GetParam().open);
}

INSTANTIATE_TEST_SUITE_P(
    Taps, SettingsPanel,
    ::testing::Values(SettingsPanelTaps{"ButtonOpens", {"button"}, true},
                      SettingsPanelTaps{"ButtonAgainCloses", {"button", "button"}, false},
                      SettingsPanelTaps{"WorldTapClosesTheOpenPanel", {"button", "world"}, false},
                      SettingsPanelTaps{"WorldTapLeavesTheClosedPanelClosed", {"world"}, false},
                      SettingsPanelTaps{"SwitchTapKeepsItOpen", {"button", "sound"}, true},
                      SettingsPanelTaps{"PanelBackgroundTapKeepsItOpen", {"button", "panel"}, true},
                      SettingsPanelTaps{
                          "ReopensAfterAWorldTap", {"button", "world", "button"}, true}),
    [](const ::testing::TestParamInfo<SettingsPanelTaps>& info) { return info.param.name; });

using SettingsPanelSwitches = SettingsPanel;

// The alias gives these tests a suite name of their own, as TEST_F and TEST_P cannot share one.
// They run without a parameter, so they must not call GetParam.
TEST_F(SettingsPanelSwitches, TheSwitchesOfTheOpenPanelFlipTheFlagsAndTheirPictures) {
  Tap(PointOf("button"));
  Tap(PointOf("sound"));
  EXPECT_FALSE(controller->CanPlaySound());
  // Child 0 is the On picture and child 1 the Off picture.
  EXPECT_FALSE(Named("SoundSwitch").GetTransform().Child(0)->Object().ActiveSelf());
  EXPECT_TRUE(Named("SoundSwitch").GetTransform().Child(1)->Object().ActiveSelf());
  EXPECT_TRUE(controller->CanPlayHaptik()) << "the other switch is left alone";
  Tap(CentreOf(Named("VibrationSwitch")));
  EXPECT_FALSE(controller->CanPlayHaptik());
  EXPECT_TRUE(Panel().ActiveSelf());
}

// A sliced picture stretches only between its borders, so the type alone is not enough: the sprite
// must also have a border wider than zero.
TEST_F(SettingsPanelSwitches, ThePanelIsASlicedPictureSoItsRoundedCornersKeepTheirSize) {
  const UiImage* background = Panel().Get<UiImage>();
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->type, ImageType::Sliced);
  ASSERT_TRUE(background->sprite);
  EXPECT_GT(background->sprite->border.x, 0);
}

}  // namespace
}  // namespace ql
