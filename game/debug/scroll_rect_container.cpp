/*
 * Builds the debug panel's list of widgets in code and binds each to the preferences store, the
 * game controller, the debug menu or the main camera. Every row follows one pattern:
 * AddScrollContent copies a template and lists it in m_Contents, the Define methods attach an edit
 * callback, and most value rows also get an init action that shows the current value. Start runs
 * all definitions first, then the init actions, then sizes the content from the finished list.
 * Init actions write with the WithoutNotify setters, so showing a value does not fire the edit
 * callback and write it back. Missing templates, controls, services or cameras make a step do
 * nothing rather than fail.
 */
#include "game/debug/scroll_rect_container.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/preferences_service.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "engine/ui/scroll_view.h"
#include "game/debug/debug_menu.h"
#include "game/debug/debug_text.h"
#include "game/debug/sc_button.h"
#include "game/debug/sc_color_picker.h"
#include "game/debug/sc_input_field.h"
#include "game/debug/sc_slider.h"
#include "game/debug/sc_title.h"
#include "game/debug/sc_toggle.h"
#include "game/debug/sc_vector3_field.h"
#include "game/flow/game_controller.h"
#include "game/runtime/constants.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql {
namespace {

// Looked up again on each call instead of being cached, so the callbacks act on whichever camera
// is the main one at that moment. Null when there is none; callers must test it.
Transform* MainCameraTransform(World& world) {
  Camera* camera = Camera::Main(world);
  return camera ? &camera->GetTransform() : nullptr;
}

// Sets one Euler angle of the main camera's local rotation to turns x 360 degrees.
void SetCameraAngle(World& world, int axis, float turns) {
  // The whole Euler triple is read, one component replaced and the triple written back, because
  // the camera takes all three angles together. With axis 1 and turns 0.25, Y becomes 90 degrees
  // while X and Z go back as they were read.
  if (Transform* camera = MainCameraTransform(world)) {
    Vec3 euler = camera->LocalEulerAngles();
    euler[axis] = turns * 360;
    camera->SetLocalEulerAngles(euler);
  }
}

}  // namespace

// The template is defined here and not in the header, so only code in this source file can
// instantiate it for a new widget kind. Null is a normal result that each caller tests before
// configuring the widget.
template <class K>
K* ScrollRectContainer::AddScrollContent() {
  const SceneObject* type = m_ScrollContentTypes ? m_ScrollContentTypes->TemplateOf<K>() : nullptr;
  UiRect* content = m_ScrollRectContent.Get();
  if (!type || !content) {
    Log::Warning("The debug panel has no {} template; that widget is left out",
                 TypeRegistry::TypeOf<K>().name);
    return nullptr;
  }
  K* widget = GetWorld().Instantiate(*type, &content->Object()).template Get<K>();
  // Appending here fixes the order in which the init actions run later, and enters the widget into
  // the height sum.
  if (widget) m_Contents.emplace_back(widget);
  return widget;
}

// The background image and layout group live on the content object, not on this one. Without a
// content rectangle both stay unset, and TotalContentHeight then adds no spacing.
void ScrollRectContainer::Awake() {
  m_Rect = Get<UiRect>();
  if (UiRect* content = m_ScrollRectContent.Get()) {
    ContentBackground = content->Object().Get<UiImage>();
    m_VerticalLayoutGroup = content->Object().Get<VerticalLayout>();
  }
}

// The order matters: init actions need every widget to exist, and the height can be summed only
// once the list is filled. Widgets and spacing of 270 units give a content height of 270 + 250 =
// 520.
void ScrollRectContainer::Start() {
  DefineScrollContent();
  InitializeScrollContents();
  if (UiRect* content = m_ScrollRectContent.Get())
    content->SetHeight(TotalContentHeight() + kContentSlack);
  // The panel asked for the top before the list existed (it opens before this first frame).
  ForceContentToTop();
}

// Null when the world has no preferences service. Fetched at each use, so callbacks hold no store
// pointer of their own.
PreferencesStore* ScrollRectContainer::Prefs() const {
  auto* service = GetWorld().Service<PreferencesService>();
  return service ? &service->Store() : nullptr;
}

float ScrollRectContainer::TotalContentHeight() const {
  float total = 0;
  int count = 0;
  for (const Ref<ScrollContent>& content : m_Contents) {
    // An entry whose widget is gone adds neither height nor a gap, hence the separate count
    // instead of the vector's size.
    if (const ScrollContent* widget = content.Get()) {
      total += widget->Height();
      ++count;
    }
  }
  const VerticalLayout* layout = m_VerticalLayoutGroup.Get();
  // Gaps lie only between widgets: heights 100, 100 and 50 with spacing 10 give 250 + 2 x 10 =
  // 270. Without the count test an empty list would come out one spacing below zero.
  if (layout && count > 1) total += layout->spacing * static_cast<float>(count - 1);
  return total;
}

// Keeps the horizontal offset and sets the vertical one to minus the widgets' height, without the
// slack. While the list is empty that offset is zero, so the call has to be repeated after the
// build.
void ScrollRectContainer::ForceContentToTop() {
  // A coast left over from the last drag would carry the list away from its top again.
  if (ScrollView* view = Get<ScrollView>()) view->StopMovement();
  if (UiRect* content = m_ScrollRectContent.Get())
    content->SetAnchoredPosition({content->AnchoredPosition().x, -TotalContentHeight()});
}

void ScrollRectContainer::InitializeScrollContents() {
  // Copied first: an initialisation may add to the list.
  const std::vector<Ref<ScrollContent>> contents = m_Contents;
  // Widgets appended to m_Contents during this loop are not in the copy, so it does not initialise
  // them.
  for (const Ref<ScrollContent>& content : contents)
    if (ScrollContent* widget = content.Get()) widget->Init();
}

// The call order is the order of the sections in m_Contents, and so also the order of
// initialisation.
void ScrollRectContainer::DefineScrollContent() {
  DefineUtils();
  DefineVisuals();
  DefineCamera();
}

void ScrollRectContainer::AddStoredToggle(const char* label, const char* description,
                                          const char* key, int fallback) {
  Sc_Toggle* widget = AddScrollContent<Sc_Toggle>();
  if (!widget) return;
  widget->SetLabel(label);
  widget->SetDescription(description);
  UiToggle* toggle = widget->Toggle();
  if (!toggle) return;
  // Both callbacks run long after this call returns, so they own a copy of the key instead of
  // keeping the caller's pointer.
  const std::string storedKey = key;
  toggle->onValueChanged.Add([this, storedKey](bool on) {
    if (PreferencesStore* prefs = Prefs()) prefs->SetInt(storedKey, on ? 1 : 0);
  });
  widget->SetInitAction([this, toggle, storedKey, fallback] {
    PreferencesStore* prefs = Prefs();
    // Only a stored 1 shows as on; any other number shows as off. The fallback decides when the
    // key or the whole store is absent, and setting it silently keeps a mere default from being
    // stored as if the user had chosen it.
    toggle->SetIsOnWithoutNotify((prefs ? prefs->GetInt(storedKey, fallback) : fallback) == 1);
  });
}

void ScrollRectContainer::DefineUtils() {
  if (Sc_Title* title = AddScrollContent<Sc_Title>()) title->SetTitle("UTILS");

  if (Sc_Button* cohorts = AddScrollContent<Sc_Button>()) {
    cohorts->SetButtonTitle("COHORT SELECTOR");
    cohorts->SetDescription("Switch from one cohort to another. (Reload App to apply)");
    if (CallbackList<>* clicked = cohorts->OnButtonClicked()) {
      clicked->Add([this] {
        KestrelSdk::ShowCohortDebugMenu();
        // The list does not close itself; it only asks, and whoever listens to this callback list
        // changes the panel's state.
        OnContainerStateChangeRequested.Invoke(ContainerState::Closed);
      });
    }
  }

  if (Sc_Button* clean = AddScrollContent<Sc_Button>()) {
    clean->SetButtonTitle("CLEAN SAVE");
    clean->SetDescription("Will clear save from player prefs");
    if (CallbackList<>* clicked = clean->OnButtonClicked()) {
      clicked->Add([this] {
        if (PreferencesStore* prefs = Prefs()) prefs->DeleteAll();
        // The controller outlives the scene and keeps the sound and haptics switches it
        // read at start; it reads them again so that the next level starts from defaults.
        if (GameController* controller = GameController::Instance()) controller->ReadSwitches();
      });
    }
  }

  if (Sc_Button* reload = AddScrollContent<Sc_Button>()) {
    reload->SetButtonTitle("RELOAD LEVEL");
    reload->SetDescription("Will reload current scene");
    if (CallbackList<>* clicked = reload->OnButtonClicked())
      clicked->Add([this] { GetWorld().LoadScene(GetWorld().ActiveScene()); });
  }

  if (Sc_InputField* level = AddScrollContent<Sc_InputField>()) {
    level->SetLabel("Current Level");
    level->SetDescription("Select level. (Reload scene to apply)");
    if (UiTextField* field = level->InputField()) {
      field->contentType = TextContent::Integer;
      field->onValueChanged.Add([](const std::string& text) {
        // Text that does not parse leaves the level as it was. The clamp works on 64 bits before
        // the cast to int, so 5000000000 becomes the maximum level instead of wrapping, and 0 or
        // -5 becomes 1.
        const std::optional<std::int64_t> n = ParseWholeNumber(text);
        if (!n) return;
        // Below 1 plays level 1; beyond the last number the store would refuse it at load.
        const auto number =
            static_cast<int>(std::clamp<std::int64_t>(*n, 1, GameConstants::MaxLevelNumber));
        if (GameController* controller = GameController::Instance())
          controller->SetCurrentLevelNumber(number);
      });
      level->SetInitAction([field] {
        if (GameController* controller = GameController::Instance())
          field->SetTextWithoutNotify(std::to_string(controller->CurrentLevelNumber()));
      });
    }
  }

  // Not built with AddStoredToggle because its value belongs to the DebugMenu instance, which is
  // both read and written here; without an instance the switch has no effect.
  if (Sc_Toggle* visible = AddScrollContent<Sc_Toggle>()) {
    visible->SetLabel("IS CM Button Visible");
    visible->SetDescription(
        "Toggle CM Button from scene. Will remain clickable. Perfect for video recording.");
    if (UiToggle* toggle = visible->Toggle()) {
      toggle->onValueChanged.Add([](bool on) {
        if (DebugMenu* menu = DebugMenu::Instance()) {
          menu->SetIsCMButtonVisible(on);
          menu->SetOpenButtonToVisible(on);
        }
      });
      visible->SetInitAction([toggle] {
        if (DebugMenu* menu = DebugMenu::Instance())
          toggle->SetIsOnWithoutNotify(menu->IsCMButtonVisible());
      });
    }
  }
}

// The last argument of each toggle is the value shown while nothing is stored: thumb tracking
// starts off, the other four start on.
void ScrollRectContainer::DefineVisuals() {
  if (Sc_Title* title = AddScrollContent<Sc_Title>()) title->SetTitle("VISUALS");
  AddStoredToggle("IS UI ACTIVE", "Will toggle UI from game", GameConstants::PREF_DEBUG_TOGGLE_UI,
                  1);
  AddStoredToggle("IS THUMB TRACKING ACTIVE",
                  "Will display where the player is touching the screen",
                  GameConstants::PREF_DEBUG_TOGGLE_MARKER, 0);
  AddStoredToggle("IS FOG ACTIVE", "Will remove Fog from game, fog color matches background color",
                  GameConstants::PREF_DEBUG_TOGGLE_FOG, 1);
  AddStoredToggle("IS CHARACTER ACTIVE", "Will remove Character from game",
                  GameConstants::PREF_DEBUG_TOGGLE_PLAYER, 1);
  AddStoredToggle("IS BACKGROUND ACTIVE", "Will remove Background from game, replace it by a color",
                  GameConstants::PREF_DEBUG_TOGGLE_BACKGROUND, 1);

  Sc_ColorPicker* picker = AddScrollContent<Sc_ColorPicker>();
  if (!picker) return;
  picker->SetLabel("BACKGROUND COLOR");
  UiTextField* field = picker->InputField();
  if (!field) return;
  field->onValueChanged.Add([this, picker](const std::string& text) {
    const std::optional<Color> colour = ParseHtmlColor(text);
    // Text that is not yet a colour, as happens halfway through typing, changes neither the scene,
    // the swatch nor the store.
    if (!colour) return;
    // Unlike the toggles above, which only write a preference, a colour edit also changes the
    // running scene's fog at once.
    RenderScene::Of(GetWorld()).Settings().fogColor = *colour;
    picker->SetColor(*colour);
    if (PreferencesStore* prefs = Prefs()) {
      // The text is stored as typed, after it has parsed. The init action parses it again and
      // shows it in RGBA form, so the field may then spell the same colour differently.
      prefs->SetString(GameConstants::PREF_DEBUG_COLOR_BACKGROUND, text);
      prefs->Save();
    }
  });
  picker->SetInitAction([this, picker, field] {
    PreferencesStore* prefs = Prefs();
    if (!prefs) return;
    const std::optional<Color> colour =
        ParseHtmlColor(prefs->GetString(GameConstants::PREF_DEBUG_COLOR_BACKGROUND, ""));
    // Without a readable stored colour the field and the swatch keep what the template gave them.
    if (!colour) return;
    field->SetTextWithoutNotify("#" + ToHtmlStringRGBA(*colour));
    picker->SetColor(*colour);
  });
}

void ScrollRectContainer::DefineCamera() {
  if (Sc_Title* title = AddScrollContent<Sc_Title>()) title->SetTitle("CAMERA");

  if (Sc_Button* save = AddScrollContent<Sc_Button>()) {
    save->SetButtonTitle("SAVE CAM");
    save->SetDescription("Save current camera position / rotation / FOV");
    if (CallbackList<>* clicked = save->OnButtonClicked()) {
      clicked->Add([this] {
        Camera* camera = Camera::Main(GetWorld());
        PreferencesStore* prefs = Prefs();
        // Tested before the first write, so a missing camera or store leaves the earlier saved
        // view whole instead of partly replaced.
        if (!camera || !prefs) return;
        const Transform& t = camera->GetTransform();
        prefs->SetString(GameConstants::PREF_DEBUG_CAMERA_POS, CameraVectorText(t.LocalPosition()));
        prefs->SetString(GameConstants::PREF_DEBUG_CAMERA_ROT,
                         CameraVectorText(t.LocalEulerAngles()));
        prefs->SetFloat(GameConstants::PREF_DEBUG_CAMERA_FOV, camera->FieldOfView());
        prefs->Save();
      });
    }
  }

  if (Sc_Button* reset = AddScrollContent<Sc_Button>()) {
    reset->SetButtonTitle("RESET CAM");
    reset->SetDescription("Will reset camera position / rotation / FOV");
    if (CallbackList<>* clicked = reset->OnButtonClicked()) {
      // Moves only the live camera. The view stored by the save button is left in the preferences.
      clicked->Add([this] {
        Camera* camera = Camera::Main(GetWorld());
        if (!camera) return;
        camera->GetTransform().SetLocalPosition(kResetCameraPosition);
        camera->GetTransform().SetLocalEulerAngles(kResetCameraRotation);
        camera->SetFieldOfView(kResetCameraFieldOfView);
      });
    }
  }

  if (Sc_Vector3Field* position = AddScrollContent<Sc_Vector3Field>()) {
    position->SetLabel("Position");
    UiTextField* fields[] = {position->InputFieldX(), position->InputFieldY(),
                             position->InputFieldZ()};
    for (int axis = 0; axis < 3; ++axis) {
      if (!fields[axis]) continue;
      fields[axis]->contentType = TextContent::Decimal;
      // The axis is captured by value since the loop variable is gone when the edit arrives. Only
      // that component changes: with the camera at (0, 8.2, -20.4), typing 5 in the Y field gives
      // (0, 5, -20.4).
      fields[axis]->onValueChanged.Add([this, axis](const std::string& text) {
        const std::optional<float> v = ParseDecimal(text);
        Transform* camera = MainCameraTransform(GetWorld());
        if (!v || !camera) return;
        Vec3 p = camera->LocalPosition();
        p[axis] = *v;
        camera->SetLocalPosition(p);
      });
    }
  }

  struct Rotation {
    const char* label;
    const char* description;
  };
  // The index into this table is also the Euler axis, so the rows must stay in X, Y, Z order.
  const Rotation rotations[] = {{"ROT X", "Rotate Camera along the X axis"},
                                {"ROT Y", "Rotate Camera along the Y axis"},
                                {"ROT Z", "Rotate Camera along the Z axis"}};
  for (int axis = 0; axis < 3; ++axis) {
    Sc_Slider* rotation = AddScrollContent<Sc_Slider>();
    // Skips to the next axis instead of returning, so the field of view slider below is still
    // built.
    if (!rotation) continue;
    rotation->SetLabel(rotations[axis].label);
    rotation->SetDescription(rotations[axis].description);
    UiSlider* slider = rotation->Slider();
    if (!slider) continue;
    // Slider values are whole turns, so -1 stands for -360 degrees.
    slider->minValue = -1;  // the maximum is authored
    slider->onValueChanged.Add([this, axis](float v) { SetCameraAngle(GetWorld(), axis, v); });
    // The inverse of SetCameraAngle: degrees are divided by 360, so a camera angle of 90 shows as
    // 0.25.
    rotation->SetInitAction([this, slider, axis] {
      if (Transform* camera = MainCameraTransform(GetWorld()))
        slider->SetValueWithoutNotify(camera->LocalEulerAngles()[axis] / 360);
    });
  }

  if (Sc_Slider* fov = AddScrollContent<Sc_Slider>()) {
    fov->SetLabel("FOV");
    fov->SetDescription("Modify camera field of view");
    if (UiSlider* slider = fov->Slider()) {
      // The range is set during definition, so it is already in place when the init action puts
      // the camera's own value on the slider.
      slider->minValue = 0;
      slider->maxValue = 150;
      slider->onValueChanged.Add([this](float v) {
        if (Camera* camera = Camera::Main(GetWorld())) camera->SetFieldOfView(v);
      });
      fov->SetInitAction([this, slider] {
        if (Camera* camera = Camera::Main(GetWorld()))
          slider->SetValueWithoutNotify(camera->FieldOfView());
      });
    }
  }
}

}  // namespace ql
