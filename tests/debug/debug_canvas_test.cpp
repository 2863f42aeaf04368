// The debug canvas of the game scene and the debug scene, on a small game scene built here:
// a camera rig with the main camera, an interface object, a scenery object, the level's
// water (placed by the game controller) and the canvas with its seven sliders, colour field,
// panel and marker. Stored settings act only in a development build.
#include "game/debug/debug_canvas_handler.h"

#include <gtest/gtest.h>

#include "engine/render/render_scene.h"
#include "engine/ui/ui_canvas.h"
#include "game/debug/debug_scene_controller.h"
#include "game/flow/water.h"
#include "game/runtime/constants.h"
#include "game/runtime/development_mode.h"
#include "tests/progression/presentation_world.h"

namespace ql::test {
namespace {

using K = GameConstants;

// Every test here follows one path: set up `development` and any stored preferences, call Load to
// build and start the scene, then read the result through the handles that the scene builder
// filled. The preferences hang on the world and not on a scene, so they can be written before Load
// and they outlive a reload. The scene objects do not, so the builder fills each handle again
// whenever scene 1 loads.
struct CanvasWorld : PresentationWorld {
  // Read once, in Load, so a test that wants a player's build must clear it before that call.
  bool development = true;
  Ref<DebugCanvasHandler> handler;
  Ref<SceneObject> hud, scenery, panel, marker;
  Ref<Camera> camera;
  Color sceneBackground{0.1f, 0.2f, 0.3f, 1};  // the camera's colour as the scene sets it
  std::vector<Ref<UiSlider>> sliders;
  Ref<UiTextField> colourField;
  Ref<UiImage> preview;

  // The development service goes in before the scene loads, so that the components already find it
  // when they are created.
  void Load() {
    if (development) world->AddService(std::make_unique<DevelopmentMode>());
    controller->m_WaterTemplate = library->Template("templates/water.json");
    world->SetSceneBuilder([this](World& w, int index) {
      // Other scenes are left empty. MoreSettingsLoadsTheDebugScene goes to one and needs nothing
      // in it.
      if (index != 1) return;
      // A known start value: FogOn can then show that the handler turned the fog on, and the fresh
      // profile that it left it alone.
      RenderScene::Of(w).Settings().fog = false;  // the scene's own fog, off
      SceneObject& rig = w.CreateObject("CameraRig");
      SceneObject& cam = w.CreateObject("Main Camera", &rig);
      cam.SetTag("MainCamera");
      camera = &cam.AddComponent<Camera>();
      camera->SetBackgroundColor(sceneBackground);
      hud = &w.CreateObject("HUD");
      scenery = &w.CreateObject("Scenery");
      SceneObject& canvas = w.CreateObject("DebugCanvas");
      canvas.AddComponent<UiCanvas>();
      canvas.AddComponent<UiRect>();
      panel = &w.CreateObject("CameraPanel", &canvas);
      // The sliders, the colour field and the preview hang under this hidden panel, so the handler
      // has to fill them while they are inactive.
      panel->SetActive(false);
      marker = &w.CreateObject("Marker", &canvas);
      marker->AddComponent<UiRect>();
      marker->SetActive(false);
      // A reload runs this builder again. Without the clear, the sliders of the old scene would
      // keep indices 0 to 6 and the handler would be given fourteen.
      sliders.clear();
      // In the order the handler reads them: position x, y, z, then rotation x, y, z, then field
      // of view. Each range holds the default value and the values the tests store or set, for
      // example 9.18, 20 and 30.04 for the position's y.
      const float ranges[][2] = {{-60, 60}, {-20, 60}, {-80, 20}, {-90, 90},
                                 {-180, 180}, {-180, 180}, {1, 150}};
      for (const auto& range : ranges) {
        UiSlider& s = w.CreateObject("Slider", panel.Get()).AddComponent<UiSlider>();
        s.minValue = range[0];
        s.maxValue = range[1];
        sliders.emplace_back(&s);
      }
      colourField = &w.CreateObject("Colour", panel.Get()).AddComponent<UiTextField>();
      preview = &w.CreateObject("Preview", panel.Get()).AddComponent<UiImage>();
      SceneObject& screens = w.CreateObject("Screens");
      screens.SetActive(false);  // its fields first, then its creation
      DebugCanvasHandler& h = screens.AddComponent<DebugCanvasHandler>();
      h.debugCanvas = panel;
      h.marker = marker;
      h.posRotFov = sliders;
      // One object per list is enough to tell the interface flag from the background flag. The
      // water is in neither list, yet the background flag must hide it too.
      h.uiGameObjects = {hud};
      h.m_BackgroundGameObjects = {scenery};
      h.m_ColorPreview = preview;
      h.m_BgInputField = colourField;
      handler = &h;
      screens.SetActive(true);
    });
    world->LoadSceneNow(1);
    // Gives the components their first frames, so the checks see the settings applied and the
    // water placed.
    Run(3 * kFrame);
  }
  PreferencesStore& Prefs() { return world->Service<PreferencesService>()->Store(); }
  Transform& Cam() { return camera->GetTransform(); }
  // Null while the controller has no water, so tests assert on it before they use it. The type is
  // written in full because this method's name hides it inside the struct.
  SceneObject* Water() {
    ::ql::Water* w = controller->GetWater();
    return w ? &w->Object() : nullptr;
  }
  // Compares by the length of the difference. Angles count as plain numbers, so 0 and 360 degrees
  // would not match. It is static so that the check functions of the stored cases can call it by
  // the struct's name.
  static void ExpectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(glm::distance(a, b), 0, 1e-3) << a.x << ", " << a.y << ", " << a.z;
  }
};

TEST_F(CanvasWorld, AFreshProfilePlacesTheDefaultCameraAndShowsEverythingLeavingTheFog) {
  Load();
  ExpectNear(Cam().LocalPosition(), K::GAME_CAMERA_POS);
  ExpectNear(Cam().LocalEulerAngles(), K::GAME_CAMERA_ROT);
  EXPECT_FLOAT_EQ(camera->FieldOfView(), K::GAME_FOV);
  // The same seven values in slider order: position, rotation, field of view.
  const float expected[] = {0, 9.18f, -20.4f, 12, 0, 0, 46.5f};
  for (int i = 0; i < DebugCanvasHandler::kSliderCount; ++i)
    EXPECT_NEAR(sliders[i]->Value(), expected[i], 1e-4) << "slider " << i;
  EXPECT_TRUE(hud->ActiveSelf());
  EXPECT_TRUE(scenery->ActiveSelf());
  ASSERT_NE(Water(), nullptr);
  EXPECT_TRUE(Water()->ActiveSelf());
  EXPECT_EQ(camera->Clear(), CameraClear::Sky);
  // With no flag stored, the interface, scenery and water are on, but the fog keeps the scene's
  // own setting, which is off here.
  EXPECT_FALSE(RenderScene::Of(*world).Settings().fog) << "fog left as the scene has it";
  EXPECT_FALSE(handler->isMarkerOn);
  EXPECT_FALSE(panel->ActiveSelf());
}

// One stored setting and its effect. Both members are plain function pointers, so the lambdas
// below cannot capture anything and get all they need through their argument.
struct StoredCase {
  const char* name;
  void (*store)(PreferencesStore&);
  void (*check)(CanvasWorld&);
};
class StoredFlag : public CanvasWorld, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredFlag, AppliesWhenTheGameSceneStarts) {
  // Storing has to come before Load, since the settings are taken up when the scene starts.
  GetParam().store(Prefs());
  Load();
  GetParam().check(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, StoredFlag,
    ::testing::Values(
        StoredCase{"Camera",
                   [](PreferencesStore& p) {
                     // Vectors are stored as text in this form, the same one the camera panel
                     // writes.
                     p.SetString(K::PREF_DEBUG_CAMERA_POS, "(1.5, 20.0, -30.0)");
                     p.SetString(K::PREF_DEBUG_CAMERA_ROT, "(25.0, 10.0, 0.0)");
                     p.SetFloat(K::PREF_DEBUG_CAMERA_FOV, 60);
                   },
                   [](CanvasWorld& w) {
                     CanvasWorld::ExpectNear(w.Cam().LocalPosition(), {1.5f, 20, -30});
                     CanvasWorld::ExpectNear(w.Cam().LocalEulerAngles(), {25, 10, 0});
                     EXPECT_FLOAT_EQ(w.camera->FieldOfView(), 60);
                     // The sliders must follow the stored camera too. Index 1 is the position's y
                     // and index 6 the field of view.
                     EXPECT_FLOAT_EQ(w.sliders[1]->Value(), 20);
                     EXPECT_FLOAT_EQ(w.sliders[6]->Value(), 60);
                   }},
        StoredCase{"InterfaceOff",
                   [](PreferencesStore& p) { p.SetInt(K::PREF_DEBUG_TOGGLE_UI, 0); },
                   [](CanvasWorld& w) { EXPECT_FALSE(w.hud->ActiveSelf()); }},
        StoredCase{"BackgroundOffShowsTheStoredColour",
                   [](PreferencesStore& p) {
                     p.SetInt(K::PREF_DEBUG_TOGGLE_BACKGROUND, 0);
                     p.SetString(K::PREF_DEBUG_COLOR_BACKGROUND, "#FF8000");
                   },
                   [](CanvasWorld& w) {
                     // Stops the check here if there is no water, as the next line would go
                     // through a null pointer.
                     ASSERT_NE(w.Water(), nullptr);
                     EXPECT_FALSE(w.Water()->ActiveSelf());
                     EXPECT_FALSE(w.scenery->ActiveSelf());
                     EXPECT_EQ(w.camera->Clear(), CameraClear::SolidColor);
                     // "#FF8000" has no alpha digits, so alpha is 1. Its middle pair 80 is 128 in
                     // decimal, which gives 128/255, not exactly one half.
                     EXPECT_EQ(w.camera->BackgroundColor(), Color(1, 128 / 255.0f, 0, 1));
                   }},
        StoredCase{"AColourThatDoesNotParseChangesNothing",
                   [](PreferencesStore& p) { p.SetString(K::PREF_DEBUG_COLOR_BACKGROUND, "orange-ish"); },
                   [](CanvasWorld& w) {
                     // The text is neither a colour name nor a hash with digits, so the camera
                     // keeps the colour the scene gave it.
                     EXPECT_EQ(w.camera->BackgroundColor(), w.sceneBackground);
                   }},
        StoredCase{"FogOn",
                   [](PreferencesStore& p) { p.SetInt(K::PREF_DEBUG_TOGGLE_FOG, 1); },
                   [](CanvasWorld& w) { EXPECT_TRUE(RenderScene::Of(*w.world).Settings().fog); }},
        StoredCase{"MarkerOn",
                   [](PreferencesStore& p) { p.SetInt(K::PREF_DEBUG_TOGGLE_MARKER, 1); },
                   [](CanvasWorld& w) {
                     EXPECT_TRUE(w.handler->isMarkerOn);
                     // The flag alone shows nothing: the marker appears with a press, sits at the
                     // pressed point and goes again on release. Frames run after each injected
                     // event so that the handler gets to see it.
                     w.input->InjectDown(InputSource::Script, 1, {100, 200});
                     w.Run(2 * CanvasWorld::kFrame);
                     EXPECT_TRUE(w.marker->ActiveSelf());
                     EXPECT_EQ(w.marker->Get<UiRect>()->AnchoredPosition(), Vec2(100, 200));
                     w.input->InjectUp(InputSource::Script, 1, {100, 200});
                     w.Run(2 * CanvasWorld::kFrame);
                     EXPECT_FALSE(w.marker->ActiveSelf());
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// Each value stored here would be visible if it acted: a moved camera, a hidden interface, hidden
// water, fog and a marker. The default camera is not applied either, so the camera stays at the
// origin.
TEST_F(CanvasWorld, APlayersBuildIgnoresEveryStoredSettingAndHasNoPanelOrMarker) {
  development = false;
  Prefs().SetString(K::PREF_DEBUG_CAMERA_POS, "(1.5, 20.0, -30.0)");
  Prefs().SetInt(K::PREF_DEBUG_TOGGLE_UI, 0);
  Prefs().SetInt(K::PREF_DEBUG_TOGGLE_BACKGROUND, 0);
  Prefs().SetInt(K::PREF_DEBUG_TOGGLE_FOG, 1);
  Prefs().SetInt(K::PREF_DEBUG_TOGGLE_MARKER, 1);
  Load();
  ExpectNear(Cam().LocalPosition(), Vec3(0));  // the camera stays as the scene placed it
  EXPECT_TRUE(hud->ActiveSelf());
  ASSERT_NE(Water(), nullptr);
  EXPECT_TRUE(Water()->ActiveSelf());
  EXPECT_EQ(camera->Clear(), CameraClear::Sky);
  EXPECT_FALSE(RenderScene::Of(*world).Settings().fog);
  // The builder did set both handles, so an empty one means that the object has been destroyed
  // since.
  EXPECT_FALSE(panel) << "the camera panel is gone";
  EXPECT_FALSE(marker);
  EXPECT_FALSE(handler->Object().SendCall("ShowCameraSettings"));
  // MoreSettingsLoadsTheDebugScene has this same call accepted, so the refusal here comes from the
  // kind of build.
  EXPECT_FALSE(handler->Object().SendCall("GotToMoreSettings"));
}

TEST_F(CanvasWorld, TheCameraPanelMovesTheCameraAtOnceAndStoresItForTheNextLoad) {
  Load();
  ASSERT_TRUE(handler->Object().SendCall("ToggleCameraSettings"));
  EXPECT_TRUE(panel->ActiveSelf());
  // 30.04 has more decimals than the stored text keeps. The camera moves to 30.04 at once, the
  // text says 30.0, and after the reload the camera stands at 30.
  sliders[1]->SetValue(30.04f);
  sliders[3]->SetValue(20);
  sliders[6]->SetValue(70);
  ExpectNear(Cam().LocalPosition(), {0, 30.04f, -20.4f});
  ExpectNear(Cam().LocalEulerAngles(), {20, 0, 0});
  EXPECT_FLOAT_EQ(camera->FieldOfView(), 70);
  // Moving a slider is enough to store the camera; no separate save step is called.
  EXPECT_EQ(Prefs().GetString(K::PREF_DEBUG_CAMERA_POS), "(0.0, 30.0, -20.4)");
  EXPECT_EQ(Prefs().GetString(K::PREF_DEBUG_CAMERA_ROT), "(20.0, 0.0, 0.0)");
  EXPECT_FLOAT_EQ(Prefs().GetFloat(K::PREF_DEBUG_CAMERA_FOV), 70);

  // The builder runs again here, so camera, sliders, panel and handler now refer to the new
  // scene's objects.
  world->LoadSceneNow(1);  // the reload shows the moved camera
  Run(3 * kFrame);
  ExpectNear(Cam().LocalPosition(), {0, 30, -20.4f});
  EXPECT_FLOAT_EQ(camera->FieldOfView(), 70);

  // A reset writes the defaults to the store and applies them from there. The default y of 9.18
  // becomes "9.2", and so the camera ends at 9.2.
  ASSERT_TRUE(handler->Object().SendCall("ResetCameraValues"));
  // Back through the stored text, one decimal each.
  ExpectNear(Cam().LocalPosition(), {0, 9.2f, -20.4f});
  EXPECT_FLOAT_EQ(sliders[6]->Value(), K::GAME_FOV);
  EXPECT_EQ(Prefs().GetString(K::PREF_DEBUG_CAMERA_POS), "(0.0, 9.2, -20.4)");
  // The panel was left open before the reload, but the rebuilt one is hidden, so the first toggle
  // shows it and the second hides it.
  ASSERT_TRUE(handler->Object().SendCall("ToggleCameraSettings"));
  EXPECT_TRUE(panel->ActiveSelf()) << "the reloaded scene's panel starts hidden";
  ASSERT_TRUE(handler->Object().SendCall("ToggleCameraSettings"));
  EXPECT_FALSE(panel->ActiveSelf());
}

TEST_F(CanvasWorld, TheColourFieldTakesOnlyHtmlColours) {
  Load();
  // Eight digits carry their own alpha, here 0x80. One accepted text sets the camera's background,
  // the fog colour and the preview, and is stored as typed.
  colourField->SetText("#20406080");
  const Color c(0x20 / 255.0f, 0x40 / 255.0f, 0x60 / 255.0f, 0x80 / 255.0f);
  EXPECT_EQ(camera->BackgroundColor(), c);
  EXPECT_EQ(RenderScene::Of(*world).Settings().fogColor, c);
  EXPECT_EQ(preview->color, c);
  EXPECT_EQ(Prefs().GetString(K::PREF_DEBUG_COLOR_BACKGROUND), "#20406080");
  // Five digits fit none of the accepted lengths, and plain words are no colour. Neither text may
  // touch the colour or what is stored.
  colourField->SetText("#20406");
  colourField->SetText("not a colour");
  EXPECT_EQ(camera->BackgroundColor(), c);
  EXPECT_EQ(Prefs().GetString(K::PREF_DEBUG_COLOR_BACKGROUND), "#20406080");
}

TEST_F(CanvasWorld, MoreSettingsLoadsTheDebugScene) {
  Load();
  ASSERT_TRUE(handler->Object().SendCall("GotToMoreSettings"));
  // The scene changes in the next frame, not inside the call.
  Run(kFrame);
  EXPECT_EQ(world->ActiveScene(), GameScenes::Debug);
}

// ---- the debug scene

struct DebugScene : PresentationWorld {
  Ref<DebugSceneController> scene;
  // In the order marker, interface, background, player. The key list in
  // ShowsTheStoredFlagsAndStoresEachChange relies on it.
  Ref<UiToggle> toggles[4];
  Ref<UiImage> fieldBackground;
  Ref<UiTextField> field;

  // Preferences have to be stored before this call, as the controller shows them when its scene
  // starts.
  void Load(bool development = true) {
    if (development) world->AddService(std::make_unique<DevelopmentMode>());
    world->SetSceneBuilder([this](World& w, int index) {
      // The game scene stays empty; the tests that go back to it only ask which scene is active.
      if (index != GameScenes::Debug) return;
      SceneObject& root = w.CreateObject("DebugRoot");
      // The root is already active, so the controller's fields are still empty when it is added.
      // They are filled below, before the first frame runs.
      DebugSceneController& c = root.AddComponent<DebugSceneController>();
      for (Ref<UiToggle>& t : toggles) t = &w.CreateObject("Toggle", &root).AddComponent<UiToggle>();
      c.markerToggle = toggles[0];
      c.uiElementsToggle = toggles[1];
      c.backgroundToggle = toggles[2];
      c.playerToggle = toggles[3];
      SceneObject& f = w.CreateObject("Level", &root);
      fieldBackground = &f.AddComponent<UiImage>();
      field = &f.AddComponent<UiTextField>();
      c.levelNumberInputFieldBackground = fieldBackground;
      c.levelNumberInputField = field;
      scene = &c;
    });
    world->LoadSceneNow(GameScenes::Debug);
    Run(3 * kFrame);
  }
  PreferencesStore& Prefs() { return world->Service<PreferencesService>()->Store(); }
};

TEST_F(DebugScene, OnAFreshProfileEveryToggleShowsOffAndTheFieldLevelOne) {
  Load();
  // A flag that was never stored shows as off here, although the game scene shows its interface
  // and background in that state.
  for (const Ref<UiToggle>& t : toggles) EXPECT_FALSE(t->IsOn());
  EXPECT_EQ(field->Text(), "1");
}

TEST_F(DebugScene, ShowsTheStoredFlagsAndStoresEachChange) {
  Prefs().SetInt(K::PREF_DEBUG_TOGGLE_UI, 1);
  Prefs().SetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, 12);
  Load();
  EXPECT_FALSE(toggles[0]->IsOn());
  EXPECT_TRUE(toggles[1]->IsOn());
  EXPECT_EQ(field->Text(), "12");
  const char* keys[] = {K::PREF_DEBUG_TOGGLE_MARKER, K::PREF_DEBUG_TOGGLE_UI,
                        K::PREF_DEBUG_TOGGLE_BACKGROUND, K::PREF_DEBUG_TOGGLE_PLAYER};
  // Flips each toggle once: the interface goes from on to 0, the other three from off to 1. The
  // fallback of -1 tells a missing key from a stored 0.
  for (int i = 0; i < 4; ++i) {
    toggles[i]->SetIsOn(!toggles[i]->IsOn());
    EXPECT_EQ(Prefs().GetInt(keys[i], -1), toggles[i]->IsOn() ? 1 : 0) << keys[i];
  }
}

// The test compares an accepted text with the number 7, so a further valid case with another
// number needs a field for it.
struct LevelCase {
  const char* name;
  const char* text;
  bool valid;
};
class DebugSceneLevel : public DebugScene, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(DebugSceneLevel, OnlyAWholeNumberFromOneIsStored) {
  const LevelCase& c = GetParam();
  // A level other than the default, so a refused text visibly leaves 4 in place.
  Prefs().SetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, 4);
  Load();
  scene->OnLevelNumberModified(c.text);
  EXPECT_EQ(fieldBackground->color,
            c.valid ? DebugSceneController::kValidLevelColor : DebugSceneController::kInvalidLevelColor);
  EXPECT_EQ(Prefs().GetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER), c.valid ? 7 : 4);
}

// The limits on both sides: 0 is just below the first level and 1000001 just past the last. Both
// are refused here, whereas the debug menu's level field moves such numbers to the nearest level.
INSTANTIATE_TEST_SUITE_P(Texts, DebugSceneLevel,
                         ::testing::Values(LevelCase{"Seven", "7", true}, LevelCase{"Zero", "0", false},
                                           LevelCase{"Negative", "-3", false},
                                           LevelCase{"Letters", "abc", false},
                                           LevelCase{"Nothing", "", false},
                                           LevelCase{"BeyondTheLastLevel", "1000001", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DebugScene, ResetForgetsTheLevelAndBackLoadsTheGameScene) {
  Prefs().SetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, 9);
  Load();
  ASSERT_TRUE(scene->Object().SendCall("ResetGameData"));
  // The reset removes the key instead of storing level 1.
  EXPECT_FALSE(Prefs().HasKey(HalvikConstants::KEY_CURRENT_LEVEL_NULBER));
  ASSERT_TRUE(scene->Object().SendCall("GoBack"));
  Run(kFrame);
  EXPECT_EQ(world->ActiveScene(), GameScenes::Game);
}

TEST_F(DebugScene, APlayersBuildTurnsStraightBackToTheGame) {
  Prefs().SetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, 9);
  // Without development mode the scene leaves for the game within the frames that Load runs, and
  // the stored level 9 is kept.
  Load(false);
  EXPECT_EQ(world->ActiveScene(), GameScenes::Game);
  EXPECT_EQ(Prefs().GetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER), 9);
}

}  // namespace
}  // namespace ql::test
