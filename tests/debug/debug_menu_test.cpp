// The debug menu as shipped (templates/ui/debug_menu.json and its widget templates), in a
// game scene of its own, driven through taps where a player would tap.
#include "game/debug/debug_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "game/debug/debug_text.h"
#include "game/runtime/development_mode.h"
#include "game/debug/sc_button.h"
#include "game/debug/sc_color_picker.h"
#include "game/debug/sc_input_field.h"
#include "game/debug/sc_slider.h"
#include "game/debug/sc_title.h"
#include "game/debug/sc_toggle.h"
#include "game/debug/sc_vector3_field.h"
#include "game/runtime/kestrel_sdk.h"
#include "tests/progression/presentation_world.h"

namespace ql::test {
namespace {

constexpr const char* kMenuTemplate = "templates/ui/debug_menu.json";

// Loads the shipped menu template into a small game scene and works it through taps and widget
// calls. Load builds the scene, OpenByTap opens the panel and thereby builds the list, and only
// then do the widget helpers find anything. The helpers look the menu up anew at each call, since
// a reload replaces it; a reference to a widget or panel must not be kept across LoadSceneNow.
struct DebugMenuWorld : PresentationWorld {
  std::shared_ptr<SimulatedPublisher> publisher = std::make_shared<SimulatedPublisher>();
  std::vector<SimulatedPublisher::AdKind> presented;
  bool development = true;

  // The publisher is registered with KestrelSdk for the whole process, so the destructor takes it
  // out again and the next test does not meet this one's.
  DebugMenuWorld() { KestrelSdk::SetServices(publisher); }
  ~DebugMenuWorld() override { KestrelSdk::SetServices(nullptr); }

  // The game scene: the debug menu and a main camera; loaded and run to its first frames.
  void Load() {
    // The check keeps a second Load in the same test from adding the service twice.
    if (development && !DevelopmentMode::IsOn(*world))
      world->AddService(std::make_unique<DevelopmentMode>());
    // Records what was presented and reports it as finished at once, so no test has to wait for a
    // screen to be closed. The callback may be empty.
    publisher->SetPresenter([this](SimulatedPublisher::AdKind kind, std::function<void()> done) {
      presented.push_back(kind);
      if (done) done();
    });
    SceneObject* original = library->Template(kMenuTemplate);
    // A failed assertion leaves only Load; the calling test goes on and will fail further down.
    ASSERT_NE(original, nullptr);
    // Any problem found in the template data fails the test, even if the menu would still open.
    for (const DataProblem& p : library->Problems()) ADD_FAILURE() << p.ToString();
    // The template is held by pointer and copied into the scene at each load, so changes to one
    // scene's menu do not reach the next.
    world->SetSceneBuilder([original](World& w, int index) {
      if (index != 1) return;
      SceneObject& camera = w.CreateObject("Main Camera");
      camera.SetTag("MainCamera");
      camera.AddComponent<Camera>();
      w.Instantiate(*original);
    });
    world->LoadSceneNow(1);
    Run(3 * kFrame);
  }

  DebugMenu& Menu() {
    DebugMenu* menu = DebugMenu::Instance();
    EXPECT_NE(menu, nullptr);
    return *menu;
  }
  MenuContainer& Panel() { return *Menu().m_MenuContainer.Get(); }
  ScrollRectContainer& List() { return *Panel().m_ScrollRectContainer.Get(); }
  SceneObject& OpenButton() { return Menu().m_DebugMenuOpenButton.Get()->Object(); }
  Header& TitleBar() { return *Panel().m_Header.Get(); }

  // Needs the panel closed and its open button active, as it taps the screen where that button is.
  void OpenByTap() {
    Tap(CentreOf(OpenButton()));
    Run(2 * kFrame);  // the list builds on its first frame
  }

  // Keeps the order of the list, so an index means a place in it: among the sliders, 0 to 2 are
  // the rotation and 3 is the field of view. The result is empty until the panel has been opened
  // once.
  template <class K>
  std::vector<K*> Widgets() {
    std::vector<K*> out;
    for (const Ref<ScrollContent>& content : List().m_Contents)
      if (auto* widget = dynamic_cast<K*>(content.Get())) out.push_back(widget);
    return out;
  }
  // Matches the whole title. With no match the test is marked as failed, and the first button is
  // returned only because the function has to return one.
  Sc_Button& Button(std::string_view title) {
    for (Sc_Button* b : Widgets<Sc_Button>())
      if (b->ButtonTitle() == title) return *b;
    ADD_FAILURE() << "no button " << title;
    return *Widgets<Sc_Button>().front();
  }
  Sc_Toggle& Toggle(std::string_view label) {
    for (Sc_Toggle* t : Widgets<Sc_Toggle>())
      if (t->Label() == label) return *t;
    ADD_FAILURE() << "no toggle " << label;
    return *Widgets<Sc_Toggle>().front();
  }
  // The list has a single input field, Current Level.
  UiTextField& LevelField() { return *Widgets<Sc_InputField>().at(0)->InputField(); }
  // The live store, with changes that may not be saved yet. To see what was really saved, the
  // tests open a new PreferencesStore on the profile.
  PreferencesStore& Prefs() { return world->Service<PreferencesService>()->Store(); }
  Transform& CameraTransform() { return Camera::Main(*world)->GetTransform(); }
};

// What a widget shows, kind by kind, in list order.
std::string Caption(ScrollContent* content) {
  // The first cast that succeeds decides. A kind that is not listed gives "?", which fails the
  // comparison of the captions.
  if (auto* w = dynamic_cast<Sc_Title*>(content)) return "title " + w->Title();
  if (auto* w = dynamic_cast<Sc_Button*>(content)) return "button " + w->ButtonTitle();
  if (auto* w = dynamic_cast<Sc_InputField*>(content)) return "field " + w->Label();
  if (auto* w = dynamic_cast<Sc_Toggle*>(content)) return "toggle " + w->Label();
  if (auto* w = dynamic_cast<Sc_ColorPicker*>(content)) return "colour " + w->Label();
  if (auto* w = dynamic_cast<Sc_Vector3Field*>(content)) return "vector " + w->Label();
  if (auto* w = dynamic_cast<Sc_Slider*>(content)) return "slider " + w->Label();
  return "?";
}

TEST_F(DebugMenuWorld, StartsClosedWithOnlyTheOpenButtonAndBuildsTheListOnFirstOpen) {
  Load();
  EXPECT_EQ(Panel().MenuState, ContainerState::Closed);
  EXPECT_TRUE(OpenButton().ActiveInHierarchy());
  EXPECT_FALSE(List().Object().ActiveSelf());
  EXPECT_FALSE(TitleBar().Object().ActiveSelf());
  EXPECT_FALSE(Menu().m_Background.Get()->Enabled());
  EXPECT_TRUE(List().m_Contents.empty()) << "nothing is built while the panel is closed";

  OpenByTap();
  EXPECT_EQ(Panel().MenuState, ContainerState::Minimized);
  EXPECT_FALSE(OpenButton().ActiveSelf());
  EXPECT_TRUE(Menu().m_Background.Get()->Enabled());
  std::vector<std::string> captions;
  for (const Ref<ScrollContent>& c : List().m_Contents) captions.push_back(Caption(c.Get()));
  // Fixes both the set of widgets and their order. The widget counts of 21 and 15 in later tests
  // depend on this list.
  EXPECT_THAT(
      captions,
      ::testing::ElementsAre(
          "title UTILS", "button COHORT SELECTOR", "button CLEAN SAVE", "button RELOAD LEVEL",
          "field Current Level", "toggle IS CM Button Visible", "title VISUALS",
          "toggle IS UI ACTIVE", "toggle IS THUMB TRACKING ACTIVE", "toggle IS FOG ACTIVE",
          "toggle IS CHARACTER ACTIVE", "toggle IS BACKGROUND ACTIVE", "colour BACKGROUND COLOR",
          "title CAMERA", "button SAVE CAM", "button RESET CAM", "vector Position", "slider ROT X",
          "slider ROT Y", "slider ROT Z", "slider FOV"));
  EXPECT_EQ(Button("CLEAN SAVE").Description(), "Will clear save from player prefs");
  EXPECT_EQ(Toggle("IS FOG ACTIVE").Description(),
            "Will remove Fog from game, fog color matches background color");

  // The content is the widgets plus the slack, and the list shows its first widget.
  float heights = 0;
  for (const Ref<ScrollContent>& c : List().m_Contents) heights += c.Get()->Height();
  const float spacing = List().m_VerticalLayoutGroup.Get()->spacing;
  // 21 widgets have 20 gaps between them. A widget added to the list changes this number too.
  EXPECT_FLOAT_EQ(List().TotalContentHeight(), heights + spacing * 20);
  UiRect& content = *List().m_ScrollRectContent.Get();
  // The content is 250 higher than its widgets, which leaves room to scroll past the last one.
  EXPECT_FLOAT_EQ(content.Height(), List().TotalContentHeight() + 250);
  EXPECT_FLOAT_EQ(content.AnchoredPosition().y, -List().TotalContentHeight());
  // Corners are read below, so the layout has to be brought up to date first.
  ui->Layout();
  const float listTop = List().Object().Get<UiRect>()->ScreenCorners()[1].y;
  const float firstTop = List().m_Contents.front().Get()->Rect()->ScreenCorners()[1].y;
  EXPECT_NEAR(firstTop, listTop, 1.0f) << "the first widget sits at the top of the list";
}

TEST_F(DebugMenuWorld, MinimisesMaximisesAndClosesThroughTheHeader) {
  Load();
  OpenByTap();
  UiRect& panel = *Panel().m_Rect.Get();
  // On a height of 1920 the small panel is 576 high with its centre at 288 + 150 = 438, so its
  // lower edge is at 150.
  EXPECT_FLOAT_EQ(panel.Height(), 1920 * 0.3f);
  EXPECT_FLOAT_EQ(panel.AnchoredPosition().y, 1920 * 0.3f * 0.5f + 150);
  EXPECT_FLOAT_EQ(Panel().m_Background.Get()->Alpha(), 0.8f);
  EXPECT_FLOAT_EQ(List().ContentBackground.Get()->Alpha(), 0.8f);

  UiToggle& maximize = *TitleBar().maximizeToggle.Get();
  Tap(CentreOf(maximize.Object()));
  EXPECT_EQ(Panel().MenuState, ContainerState::Maximized);
  // Maximised, the panel is 1770 high with its centre at 1035. It then reaches from the same lower
  // edge at 150 up to 1920, the top of the screen.
  EXPECT_FLOAT_EQ(panel.Height(), 1920 - 150);
  EXPECT_FLOAT_EQ(panel.AnchoredPosition().y, (1920 + 150) * 0.5f);
  EXPECT_FLOAT_EQ(Panel().m_Background.Get()->Alpha(), 1);
  EXPECT_FLOAT_EQ(List().ContentBackground.Get()->Alpha(), 1);

  Tap(CentreOf(maximize.Object()));
  EXPECT_EQ(Panel().MenuState, ContainerState::Minimized);
  EXPECT_FLOAT_EQ(panel.Height(), 1920 * 0.3f);

  // Closing maximised and opening again comes back minimised, the toggle showing it.
  Tap(CentreOf(maximize.Object()));
  // Looked up by name, so renaming this object in the template breaks the test.
  Transform* close = TitleBar().Object().GetTransform().Find("Close");
  ASSERT_NE(close, nullptr);
  Tap(CentreOf(close->Object()));
  EXPECT_EQ(Panel().MenuState, ContainerState::Closed);
  EXPECT_TRUE(OpenButton().ActiveSelf());
  EXPECT_FALSE(List().Object().ActiveSelf());
  EXPECT_FALSE(Menu().m_Background.Get()->Enabled());
  OpenByTap();
  EXPECT_EQ(Panel().MenuState, ContainerState::Minimized);
  // The panel was closed while maximised. Opening it minimised must also put the toggle back, or
  // the next tap would ask for the wrong size.
  EXPECT_FALSE(maximize.IsOn());
  EXPECT_EQ(List().m_Contents.size(), 21u) << "the list is built once";
}

TEST_F(DebugMenuWorld, TheListScrollsAndOpeningAgainShowsItsTop) {
  Load();
  OpenByTap();
  UiRect& content = *List().m_ScrollRectContent.Get();
  // The position of the list when freshly opened, which the second opening has to restore exactly.
  const float top = content.AnchoredPosition().y;
  const Vec2 centre = CentreOf(List().Object());
  input->InjectDown(InputSource::Script, 1, centre);
  // Ten steps of 20, one per frame, so the movement arrives as a drag and not as one jump. The
  // pointer travels 200 on the screen; the content's position is in its own units and must change
  // by more than 300.
  for (int i = 1; i <= 10; ++i) {
    Run(kFrame);
    input->InjectMove(InputSource::Script, 1, centre + Vec2(0, 20.0f * static_cast<float>(i)));
  }
  Run(kFrame);
  input->InjectUp(InputSource::Script, 1, centre + Vec2(0, 200));
  // Lets the list come to rest before its position is read.
  Run(30 * kFrame);
  EXPECT_GT(content.AnchoredPosition().y, top + 300) << "dragging up moves the list up";
  TitleBar().Close();
  OpenByTap();
  EXPECT_FLOAT_EQ(content.AnchoredPosition().y, top);
}

TEST_F(DebugMenuWorld, APlayersBuildHasNoOpenButtonAndNeverOpens) {
  development = false;
  Load();
  EXPECT_FALSE(OpenButton().ActiveSelf());
  // Called directly, since there is no button to tap. The menu itself has to refuse.
  Menu().Open();
  EXPECT_EQ(Panel().MenuState, ContainerState::Closed);
  // In a development build closing brings the open button back, so this call could show it by
  // mistake.
  Menu().Close();
  EXPECT_FALSE(OpenButton().ActiveSelf()) << "closing does not bring the button back";
}

TEST_F(DebugMenuWorld, TheCohortButtonOpensTheCohortMenuAndClosesThePanel) {
  Load();
  OpenByTap();
  Tap(CentreOf(Button("COHORT SELECTOR").Button()->Object()));
  EXPECT_THAT(presented, ::testing::ElementsAre(SimulatedPublisher::AdKind::CohortMenu));
  // The panel closes as part of the button's action; nothing here calls Close.
  EXPECT_EQ(Panel().MenuState, ContainerState::Closed);
  EXPECT_TRUE(OpenButton().ActiveSelf());
}

TEST_F(DebugMenuWorld, AnInvisibleOpenButtonStillOpensTheMenuAndStaysInvisibleNextTime) {
  Load();
  OpenByTap();
  Sc_Toggle& visible = Toggle("IS CM Button Visible");
  EXPECT_TRUE(visible.Toggle()->IsOn());
  visible.Toggle()->SetIsOn(false);
  // The fallback of -1 tells a missing key from a stored 0.
  EXPECT_EQ(Prefs().GetInt(DebugMenu::c_CmButtonVisibleKey, -1), 0);
  // The button is made transparent and not switched off. An inactive object would take no taps,
  // and there would be no way back into the menu.
  EXPECT_FLOAT_EQ(Menu().m_OpenButtonGroup.Get()->alpha, 0);
  Menu().Close();
  OpenByTap();
  EXPECT_EQ(Panel().MenuState, ContainerState::Minimized) << "the invisible button still opens";

  Menu().Close();
  // The new menu has to read the stored flag when it starts, before the panel is ever opened.
  world->LoadSceneNow(1);
  Run(3 * kFrame);
  EXPECT_FLOAT_EQ(Menu().m_OpenButtonGroup.Get()->alpha, 0) << "kept for the next load";
  OpenByTap();
  EXPECT_FALSE(Toggle("IS CM Button Visible").Toggle()->IsOn());
}

struct LevelEntry {
  const char* name;
  const char* text;
  int level;  // 0: the level stays 4
};

class LevelEntryField : public DebugMenuWorld, public ::testing::WithParamInterface<LevelEntry> {};

TEST_P(LevelEntryField, SetsTheLevelToAtLeastOne) {
  Load();
  // Set before the panel opens, because the field takes its text when the list is built.
  controller->SetCurrentLevelNumber(4);
  OpenByTap();
  UiTextField& field = LevelField();
  EXPECT_EQ(field.Text(), "4") << "shows the current level";
  field.SetText(GetParam().text);
  // Entries marked 0 hold no usable number, so the level set above must stay.
  const int expected = GetParam().level ? GetParam().level : 4;
  EXPECT_EQ(controller->CurrentLevelNumber(), expected);
  // Reads the saved file through a store of its own. The fallback of 4 lets the unchanged cases
  // pass whether or not level 4 had been saved before.
  EXPECT_EQ(PreferencesStore(profile).GetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, 4),
            expected)
      << "saved";
}

// Numbers outside the range move to its nearest end: 0 and -3 become 1, and 99999999999 becomes
// 1000000. The twenty-digit text does not fit into 64 bits, so it is not read as a number at all
// and changes nothing. In "7a" the field drops the letter and 7 remains.
INSTANTIATE_TEST_SUITE_P(
    Texts, LevelEntryField,
    ::testing::Values(LevelEntry{"Zero", "0", 1}, LevelEntry{"Negative", "-3", 1},
                      LevelEntry{"Plain", "12", 12}, LevelEntry{"MinusAlone", "-", 0},
                      LevelEntry{"LettersFilteredOut", "7a", 7},
                      LevelEntry{"BeyondTheLastLevel", "99999999999", 1000000},
                      LevelEntry{"BeyondSixtyFourBits", "99999999999999999999", 0}),
    [](const ::testing::TestParamInfo<LevelEntry>& info) { return std::string(info.param.name); });

TEST_F(DebugMenuWorld, CleanSaveThenReloadStartsFromLevelOneWithDefaultSettings) {
  Load();
  // Everything is moved away from its default first, so that both the cleared keys and the
  // restored defaults can be seen.
  controller->SetCurrentLevelNumber(9);
  controller->SetCanPlaySound(false);
  controller->SetCanPlayHaptik(false);
  OpenByTap();
  Toggle("IS UI ACTIVE").Toggle()->SetIsOn(false);
  Toggle("IS CM Button Visible").Toggle()->SetIsOn(false);
  Button("CLEAN SAVE").Button()->Press();
  // Keys from three places: the controller's progress and settings, a debug flag and the menu's
  // own button flag. One press has to remove them all.
  for (const char* key : {"KEY_CURRENT_LEVEL_NULBER", "KEY_CAN_PLAY_SOUND", "KEY_CAN_PLAY_HAPTIC",
                          "PREF_DEBUG_TOGGLE_UI", "CmButtonVisibleKey"})
    EXPECT_FALSE(Prefs().HasKey(key)) << key;
  // Clearing the store is only half of it; the reload makes the controller and the menu take up
  // their defaults again.
  Button("RELOAD LEVEL").Button()->Press();
  Run(3 * kFrame);
  EXPECT_EQ(world->ActiveScene(), 1);
  EXPECT_EQ(controller->CurrentLevelNumber(), 1);
  EXPECT_TRUE(controller->CanPlaySound());
  EXPECT_TRUE(controller->CanPlayHaptik());
  EXPECT_FLOAT_EQ(Menu().m_OpenButtonGroup.Get()->alpha, 1);
  OpenByTap();
  EXPECT_TRUE(Toggle("IS UI ACTIVE").Toggle()->IsOn());
  EXPECT_TRUE(Toggle("IS CM Button Visible").Toggle()->IsOn());
}

// The keys are written out instead of taken from constants, so any change in their spelling, even
// an underscore for a space, fails the test.
struct StoredToggle {
  const char* name;
  const char* label;
  const char* key;
  // What the toggle shows while its key is missing.
  bool shownByDefault;
};

class VisualFlag : public DebugMenuWorld, public ::testing::WithParamInterface<StoredToggle> {};

TEST_P(VisualFlag, ShowsTheStoredValueAndStoresChangesWithoutSaving) {
  const StoredToggle& flag = GetParam();
  Load();
  OpenByTap();
  UiToggle& toggle = *Toggle(flag.label).Toggle();
  EXPECT_EQ(toggle.IsOn(), flag.shownByDefault);
  EXPECT_FALSE(Prefs().HasKey(flag.key)) << "showing stores nothing";
  // Moves away from the default, so the stored value is 0 for the flags that start on and 1 for
  // the one that starts off.
  toggle.SetIsOn(!flag.shownByDefault);
  EXPECT_EQ(Prefs().GetInt(flag.key, -1), flag.shownByDefault ? 0 : 1);
  // A new store on the profile sees only what was saved, so it must not know the key yet.
  EXPECT_FALSE(PreferencesStore(profile).HasKey(flag.key)) << "not saved by the toggle";
  // Written to the live store, which outlives the reload. Flags that are on by default must show
  // off as well, so 7 is not treated like a missing key.
  Prefs().SetInt(flag.key, 7);  // neither 1 nor 0 reads as off
  Menu().Close();
  world->LoadSceneNow(1);
  Run(3 * kFrame);
  OpenByTap();
  EXPECT_FALSE(Toggle(flag.label).Toggle()->IsOn());
}

INSTANTIATE_TEST_SUITE_P(
    Flags, VisualFlag,
    ::testing::Values(
        StoredToggle{"Ui", "IS UI ACTIVE", "PREF_DEBUG_TOGGLE_UI", true},
        StoredToggle{"Marker", "IS THUMB TRACKING ACTIVE", "PREF_DEBUG_TOGGLE_MARKER", false},
        StoredToggle{"Fog", "IS FOG ACTIVE", "PREF_DEBUG_TOGGLE FOG", true},
        StoredToggle{"Player", "IS CHARACTER ACTIVE", "PREF_DEBUG_TOGGLE PLAYER", true},
        StoredToggle{"Background", "IS BACKGROUND ACTIVE", "PREF_DEBUG_TOGGLE_BACKGROUND", true}),
    [](const ::testing::TestParamInfo<StoredToggle>& info) {
      return std::string(info.param.name);
    });

TEST_F(DebugMenuWorld, TheBackgroundColourTakesHtmlColoursOnlyAndShowsTheStoredOne) {
  Load();
  OpenByTap();
  Sc_ColorPicker& picker = *Widgets<Sc_ColorPicker>().at(0);
  const Color fogBefore = RenderScene::Of(*world).Settings().fogColor;
  // Two digits are a colour half typed: nothing changes and nothing is stored.
  picker.InputField()->SetText("#12");
  EXPECT_EQ(RenderScene::Of(*world).Settings().fogColor, fogBefore);
  EXPECT_FALSE(Prefs().HasKey("PREF_DEBUG_COLOR_BACKGROUND"));
  picker.InputField()->SetText("#ff8000");
  const Color orange{1, 128 / 255.0f, 0, 1};
  EXPECT_EQ(RenderScene::Of(*world).Settings().fogColor, orange);
  EXPECT_EQ(picker.colorPreview.Get()->color, orange);
  // Unlike the visual toggles, an accepted colour is saved at once, in the lower case it was typed
  // in.
  EXPECT_EQ(PreferencesStore(profile).GetString("PREF_DEBUG_COLOR_BACKGROUND"), "#ff8000")
      << "stored and saved as typed";

  Menu().Close();
  world->LoadSceneNow(1);
  Run(3 * kFrame);
  OpenByTap();
  Sc_ColorPicker& shown = *Widgets<Sc_ColorPicker>().at(0);
  // After the reload the text is written anew from the colour: upper case, with the alpha pair FF
  // that the typed text did not have.
  EXPECT_EQ(shown.InputField()->Text(), "#FF8000FF");
  EXPECT_EQ(shown.colorPreview.Get()->color, orange);
}

TEST_F(DebugMenuWorld, CameraWidgetsMoveTheMainCameraAndSaveCamStoresIt) {
  Load();
  OpenByTap();
  Transform& camera = CameraTransform();
  Sc_Vector3Field& position = *Widgets<Sc_Vector3Field>().at(0);
  position.InputFieldY()->SetText("12.5");
  position.InputFieldX()->SetText("-");  // half typed: nothing changes
  // Only y has changed. The lone minus sign in x is no number, so x stays 0 on the camera and in
  // the widget.
  EXPECT_EQ(camera.LocalPosition(), Vec3(0, 12.5f, 0));
  EXPECT_EQ(position.Value(), Vec3(0, 12.5f, 0));

  std::vector<Sc_Slider*> sliders = Widgets<Sc_Slider>();
  ASSERT_EQ(sliders.size(), 4u);
  EXPECT_FLOAT_EQ(sliders[0]->Slider()->minValue, -1);
  // The rotation sliders hold parts of a full turn: 0.05 * 360 = 18 degrees, and -0.125 * 360 =
  // -45, which reads back as 315.
  sliders[0]->Slider()->SetValue(0.05f);
  sliders[1]->Slider()->SetValue(-0.125f);  // the angles read back in [0, 360)
  EXPECT_NEAR(camera.LocalEulerAngles().x, 18, 0.01f);
  EXPECT_NEAR(camera.LocalEulerAngles().y, 315, 0.01f);
  // The field of view slider works in degrees directly, not in parts of a turn.
  sliders[3]->Slider()->SetValue(60);
  EXPECT_FLOAT_EQ(Camera::Main(*world)->FieldOfView(), 60);

  Button("SAVE CAM").Button()->Press();
  // Opened after the press, so that it reads what the press has saved. The angle is stored as 315
  // and not as -45.
  PreferencesStore saved(profile);
  EXPECT_EQ(saved.GetString("PREF_DEBUG_CAMERA_POS"), "(0.0, 12.5, 0.0)");
  EXPECT_EQ(saved.GetString("PREF_DEBUG_CAMERA_ROT"), "(18.0, 315.0, 0.0)");
  EXPECT_FLOAT_EQ(saved.GetFloat("PREF_DEBUG_CAMERA_FOV"), 60);

  Button("RESET CAM").Button()->Press();
  // The menu resets to its own camera height of 8.2, while the debug canvas resets to 9.2.
  EXPECT_EQ(camera.LocalPosition(), Vec3(0, 8.2f, -20.4f));
  EXPECT_NEAR(camera.LocalEulerAngles().x, 12, 0.01f);
  EXPECT_NEAR(camera.LocalEulerAngles().y, 0, 0.01f);
  EXPECT_FLOAT_EQ(Camera::Main(*world)->FieldOfView(), 46.5f);
  // The camera has moved back, but the saved one stays until SAVE CAM is pressed again.
  EXPECT_EQ(PreferencesStore(profile).GetString("PREF_DEBUG_CAMERA_POS"), "(0.0, 12.5, 0.0)")
      << "reset stores nothing";
}

TEST_F(DebugMenuWorld, AMissingWidgetTemplateLeavesThatWidgetOut) {
  Load();
  // The menu shares this data with its template, so the test changes a copy and hands that to the
  // list. This has to happen before the first opening, when the list is built.
  auto data = std::make_shared<ScrollContentsData>(*List().m_ScrollContentTypes);
  std::erase_if(data->m_ScrollContentTypes,
                [](const Ref<SceneObject>& t) { return t.Get() && t.Get()->Get<Sc_Toggle>(); });
  List().m_ScrollContentTypes = data;
  // Starts capturing before the panel opens, since the warnings come while the list is built.
  LogCapture log;
  OpenByTap();
  // 21 widgets less the six toggles. The others are still built, and each toggle left out gives
  // one warning.
  EXPECT_EQ(List().m_Contents.size(), 15u) << "the six toggles are left out";
  EXPECT_TRUE(Widgets<Sc_Toggle>().empty());
  EXPECT_EQ(log.Count(LogLevel::Warning, "The debug panel has no Sc_Toggle template"), 6);
  EXPECT_EQ(Panel().MenuState, ContainerState::Minimized);
}

struct ColourText {
  const char* name;
  const char* text;
  // Empty where the text must be refused as a whole.
  std::optional<Color> colour;
};

class HtmlColour : public ::testing::TestWithParam<ColourText> {};

TEST_P(HtmlColour, ReadsTheWholeTextOrNothing) {
  EXPECT_EQ(ParseHtmlColor(GetParam().text), GetParam().colour);
}

// In the short form each digit counts twice: "#369" is "#336699", and 0x33 is 51, so red is 51/255
// = 0.2. Without alpha digits alpha is 1. Names are read in mixed case too, and other digit counts
// or a missing hash give nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, HtmlColour,
    ::testing::Values(ColourText{"Long", "#336699", Color{0.2f, 0.4f, 0.6f, 1}},
                      ColourText{"LongWithAlpha", "#33669900", Color{0.2f, 0.4f, 0.6f, 0}},
                      ColourText{"Short", "#369", Color{0.2f, 0.4f, 0.6f, 1}},
                      ColourText{"ShortWithAlpha", "#369F", Color{0.2f, 0.4f, 0.6f, 1}},
                      ColourText{"Name", "Red", Color{1, 0, 0, 1}},
                      ColourText{"FiveDigits", "#12345", std::nullopt},
                      ColourText{"NotHex", "#12345G", std::nullopt},
                      ColourText{"NoHash", "336699", std::nullopt},
                      ColourText{"HashAlone", "#", std::nullopt},
                      ColourText{"Empty", "", std::nullopt}),
    [](const ::testing::TestParamInfo<ColourText>& info) { return std::string(info.param.name); });

TEST(DebugText, NumbersAreReadWholeOrNotAtAll) {
  EXPECT_EQ(ParseWholeNumber("-12"), -12);
  // A number followed by anything else, even a space, is refused and not cut short.
  EXPECT_EQ(ParseWholeNumber("12 "), std::nullopt);
  EXPECT_EQ(ParseWholeNumber(""), std::nullopt);
  EXPECT_EQ(ParseDecimal("-1.5"), -1.5f);
  EXPECT_EQ(ParseDecimal(".5"), 0.5f);
  EXPECT_EQ(ParseDecimal("1e5"), std::nullopt) << "a decimal field has no exponents";
  EXPECT_EQ(ParseDecimal("1e999"), std::nullopt);
  EXPECT_EQ(ParseDecimal("-"), std::nullopt);
  // One half of 255 is 127.5, which is rounded up to 128 and written as 80. Read back it gives
  // 128/255, so a colour can shift slightly on its way through the text.
  EXPECT_EQ(ToHtmlStringRGBA(Color{1, 0.5f, 0, 1}), "FF8000FF");
}

}  // namespace
}  // namespace ql::test
