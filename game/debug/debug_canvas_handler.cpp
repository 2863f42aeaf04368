/*
 * Lets a developer adjust the camera, background and fog while the game runs, and keeps the
 * choices in the preferences store. Awake asks DevelopmentMode once: when it is off, the panel and
 * marker are destroyed, the component disables itself and ReceiveCall refuses every operation.
 * Otherwise Awake listens to the sliders and the colour field, OnEnable listens to finger input,
 * and Start applies the stored settings to the scene. From then on a slider change goes to the
 * camera and the store together, and buttons reach the panel operations by name through
 * ReceiveCall.
 */
#include "game/debug/debug_canvas_handler.h"

#include "engine/prefs/preferences_service.h"
#include "engine/render/render_scene.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_rect.h"
#include "game/debug/debug_text.h"
#include "game/flow/game_controller.h"
#include "game/flow/water.h"
#include "game/runtime/constants.h"
#include "game/runtime/development_mode.h"

namespace ql {
namespace {
// Both helpers do nothing for a reference that yields no object, so callers needn't check optional
// ones.
void SetActive(const Ref<SceneObject>& object, bool active) {
  if (SceneObject* o = object.Get()) o->SetActive(active);
}
void Remove(World& world, const Ref<SceneObject>& object) {
  if (SceneObject* o = object.Get()) world.Destroy(*o);
}
}  // namespace

void DebugCanvasHandler::DeclareFields(FieldList<DebugCanvasHandler>& f) {
  f.Add("debugCanvas", &DebugCanvasHandler::debugCanvas)
      .Add("marker", &DebugCanvasHandler::marker)
      .Add("posRotFov", &DebugCanvasHandler::posRotFov)
      .Add("uiGameObjects", &DebugCanvasHandler::uiGameObjects)
      .Add("m_ColorPreview", &DebugCanvasHandler::m_ColorPreview)
      .Add("m_BgInputField", &DebugCanvasHandler::m_BgInputField)
      .Add("m_BackgroundGameObjects", &DebugCanvasHandler::m_BackgroundGameObjects);
}

// An empty list means the setup is valid. A wrong count is only reported here; the loops that fill
// or read the seven values also stop at kSliderCount, so extra sliders don't overrun the arrays.
std::vector<std::string> DebugCanvasHandler::Validate() const {
  if (posRotFov.size() == kSliderCount) return {};
  return {"posRotFov needs 7 sliders (position x, y, z; rotation x, y, z; field of view), found " +
          std::to_string(posRotFov.size())};
}

// Null when the world has no preferences service. Readers then use their defaults and writers skip
// saving.
PreferencesStore* DebugCanvasHandler::Prefs() const {
  PreferencesService* prefs = GetWorld().Service<PreferencesService>();
  return prefs ? &prefs->Store() : nullptr;
}

// Looks the camera up again whenever the reference is empty, so one that appears after Awake is
// still found. The result can be null.
Camera* DebugCanvasHandler::MainCamera() {
  if (!m_MainCam) m_MainCam = Camera::Main(GetWorld());
  return m_MainCam.Get();
}

void DebugCanvasHandler::Awake() {
  // Kept for the component's lifetime: OnEnable and ReceiveCall go by this flag and don't ask
  // again.
  development_ = DevelopmentMode::IsOn(GetWorld());
  if (!development_) {
    // A player's build: none of the debug tools may exist, nor act.
    Remove(GetWorld(), debugCanvas);
    Remove(GetWorld(), marker);
    SetEnabled(false);
    return;
  }
  m_MainCam = Camera::Main(GetWorld());
  for (std::size_t i = 0; i < posRotFov.size(); ++i) {
    if (UiSlider* slider = posRotFov[i].Get())
      slider->onValueChanged.Add([this, i](float) { HandleUpdate(static_cast<int>(i)); });
  }
  if (UiTextField* field = m_BgInputField.Get())
    field->onValueChanged.Add([this](const std::string& text) { OnBackgroundHexColorChanged(text); });
}

void DebugCanvasHandler::OnEnable() {
  if (!development_) return;
  // The keys are kept because OnDisable needs them to remove these same listeners; without that,
  // enabling again would add a second pair.
  if (InputService* input = GetWorld().Service<InputService>()) {
    fingerUpdateKey_ = input->fingerUpdate.Add([this](const Finger& f) { OnFingerSet(f); });
    fingerUpKey_ = input->fingerUp.Add([this](const Finger& f) { OnFingerUp(f); });
  }
}

void DebugCanvasHandler::OnDisable() {
  if (InputService* input = GetWorld().Service<InputService>()) {
    input->fingerUpdate.Remove(fingerUpdateKey_);
    input->fingerUp.Remove(fingerUpKey_);
  }
}

void DebugCanvasHandler::Start() {
  LoadDefaultCameraValues();
  InitToggleMarker();
  InitToggleUI();
  InitToggleBackground();
  InitBgColor();
  InitFog();
}

void DebugCanvasHandler::LoadDefaultCameraValues() {
  const PreferencesStore* prefs = Prefs();
  // The fallback goes through text as well, so a stored vector and a default one take the same
  // path through StringToVector.
  const auto stored = [prefs](const char* key, const Vec3& fallback) {
    const std::string fallbackText = GameConstants::VectorToString(fallback);
    return GameConstants::StringToVector(prefs ? prefs->GetString(key, fallbackText) : fallbackText);
  };
  const Vec3 position = stored(GameConstants::PREF_DEBUG_CAMERA_POS, GameConstants::GAME_CAMERA_POS);
  const Vec3 rotation = stored(GameConstants::PREF_DEBUG_CAMERA_ROT, GameConstants::GAME_CAMERA_ROT);
  const float fov = prefs ? prefs->GetFloat(GameConstants::PREF_DEBUG_CAMERA_FOV, GameConstants::GAME_FOV)
                          : GameConstants::GAME_FOV;
  // This order is the contract with posRotFov and with HandleUpdate, which reads the sliders back
  // by the same indices.
  const float values[kSliderCount] = {position.x, position.y, position.z, rotation.x,
                                      rotation.y, rotation.z, fov};
  // Set without notifying: a notification would run HandleUpdate after the first slider, while the
  // others still hold old values, and save that mixture.
  for (std::size_t i = 0; i < posRotFov.size() && i < kSliderCount; ++i)
    if (UiSlider* slider = posRotFov[i].Get()) slider->SetValueWithoutNotify(values[i]);
  // The camera takes the loaded numbers themselves, while each slider clamps its copy to its own
  // bounds.
  if (Camera* camera = MainCamera()) {
    camera->GetTransform().SetLocalPosition(position);
    camera->GetTransform().SetLocalEulerAngles(rotation);
    camera->SetFieldOfView(fov);
  }
}

void DebugCanvasHandler::InitToggleMarker() {
  const PreferencesStore* prefs = Prefs();
  // Off unless the store holds exactly 1, so also off without a store.
  isMarkerOn = prefs && prefs->GetInt(GameConstants::PREF_DEBUG_TOGGLE_MARKER, 0) == 1;
}

void DebugCanvasHandler::InitToggleUI() {
  const PreferencesStore* prefs = Prefs();
  // Shown by default: without a store or a stored value the objects stay visible, and a stored
  // value other than 1 hides them.
  const bool shown = !prefs || prefs->GetInt(GameConstants::PREF_DEBUG_TOGGLE_UI, 1) == 1;
  for (const Ref<SceneObject>& object : uiGameObjects) SetActive(object, shown);
}

void DebugCanvasHandler::InitToggleBackground() {
  const PreferencesStore* prefs = Prefs();
  const bool shown = !prefs || prefs->GetInt(GameConstants::PREF_DEBUG_TOGGLE_BACKGROUND, 1) == 1;
  // Hiding the background also swaps the sky for the camera's plain colour, the one InitBgColor
  // and the colour field set.
  if (Camera* camera = MainCamera())
    camera->SetClear(shown ? CameraClear::Sky : CameraClear::SolidColor);
  for (const Ref<SceneObject>& object : m_BackgroundGameObjects) SetActive(object, shown);
  // The controller and its water may both be absent, in which case only the listed objects and the
  // camera change.
  if (const GameController* controller = GameController::Instance())
    if (Water* water = controller->GetWater()) water->Object().SetActive(shown);
}

void DebugCanvasHandler::InitBgColor() {
  const PreferencesStore* prefs = Prefs();
  // Without a stored colour the camera keeps the one it has, and the same goes for stored text
  // that doesn't parse.
  if (!prefs || !prefs->HasKey(GameConstants::PREF_DEBUG_COLOR_BACKGROUND)) return;
  const std::optional<Color> colour =
      ParseHtmlColor(prefs->GetString(GameConstants::PREF_DEBUG_COLOR_BACKGROUND, ""));
  if (!colour) return;
  if (Camera* camera = MainCamera()) camera->SetBackgroundColor(*colour);
}

void DebugCanvasHandler::InitFog() {
  const PreferencesStore* prefs = Prefs();
  // Without a stored choice the scene's own fog setting stands.
  if (!prefs || !prefs->HasKey(GameConstants::PREF_DEBUG_TOGGLE_FOG)) return;
  RenderScene::Of(GetWorld()).Settings().fog = prefs->GetInt(GameConstants::PREF_DEBUG_TOGGLE_FOG, 1) == 1;
}

void DebugCanvasHandler::OnFingerSet(const Finger& finger) {
  if (!isMarkerOn) return;
  SceneObject* shown = marker.Get();
  if (!shown) return;
  if (!shown->ActiveSelf()) shown->SetActive(true);
  // The marker is an interface element: screen pixels into its canvas's units.
  UiRect* rect = shown->Get<UiRect>();
  const UiCanvas* canvas = shown->GetInParents<UiCanvas>();
  if (rect && canvas) {
    const float scale = canvas->ScaleFactor();
    // Anchoring to the parent's lower-left corner makes the anchored position count from there, as
    // screen pixels do.
    rect->SetAnchors({0, 0}, {0, 0});
    // Dividing by the scale turns pixels into canvas units: at scale 2 a finger at (540, 960) puts
    // the marker at (270, 480). A scale of zero or less counts as 1, which avoids dividing by
    // zero.
    rect->SetAnchoredPosition(finger.screenPosition / (scale > 0 ? scale : 1.0f));
  } else {
    // Without a rectangle or a canvas the pixels serve directly as the world position.
    shown->GetTransform().SetPosition({finger.screenPosition.x, finger.screenPosition.y, 0});
  }
}

// Does not look at which finger was lifted: with two down, lifting one hides the marker until the
// next update of the other shows it again.
void DebugCanvasHandler::OnFingerUp(const Finger&) {
  if (!isMarkerOn) return;
  if (SceneObject* shown = marker.Get(); shown && shown->ActiveSelf()) shown->SetActive(false);
}

void DebugCanvasHandler::GotToMoreSettings() { GetWorld().LoadScene(GameScenes::Debug); }

// The panel's own active flag is the only state, so showing or hiding it by other means keeps the
// toggle right. Without a panel nothing happens.
void DebugCanvasHandler::ToggleCameraSettings() {
  const SceneObject* panel = debugCanvas.Get();
  if (panel && panel->ActiveSelf())
    HideCameraSettings();
  else
    ShowCameraSettings();
}

void DebugCanvasHandler::ShowCameraSettings() { SetActive(debugCanvas, true); }
void DebugCanvasHandler::HideCameraSettings() { SetActive(debugCanvas, false); }

// Runs at every change of the field, so half-typed text is normal: what doesn't parse changes
// nothing and isn't saved.
void DebugCanvasHandler::OnBackgroundHexColorChanged(const std::string& newColorText) {
  const std::optional<Color> colour = ParseHtmlColor(newColorText);
  if (!colour) return;
  // Fog and background get the same colour, so fogged objects blend into a plain background.
  RenderScene::Of(GetWorld()).Settings().fogColor = *colour;
  if (Camera* camera = MainCamera()) camera->SetBackgroundColor(*colour);
  if (UiImage* preview = m_ColorPreview.Get()) preview->color = *colour;
  if (PreferencesStore* prefs = Prefs()) {
    // The text is stored as typed, because InitBgColor parses it again at the next start.
    prefs->SetString(GameConstants::PREF_DEBUG_COLOR_BACKGROUND, newColorText);
    prefs->Save();
  }
}

// The slider's index is ignored, since position and rotation are set as whole vectors and all
// values are read again. The array starts with the game's defaults, so a missing slider leaves its
// default: without the seventh, the field of view is GAME_FOV.
void DebugCanvasHandler::HandleUpdate(int) {
  float v[kSliderCount] = {GameConstants::GAME_CAMERA_POS.x, GameConstants::GAME_CAMERA_POS.y,
                           GameConstants::GAME_CAMERA_POS.z, GameConstants::GAME_CAMERA_ROT.x,
                           GameConstants::GAME_CAMERA_ROT.y, GameConstants::GAME_CAMERA_ROT.z,
                           GameConstants::GAME_FOV};
  for (std::size_t i = 0; i < posRotFov.size() && i < kSliderCount; ++i)
    if (const UiSlider* slider = posRotFov[i].Get()) v[i] = slider->Value();
  const Vec3 position(v[0], v[1], v[2]);
  const Vec3 rotation(v[3], v[4], v[5]);
  if (Camera* camera = MainCamera()) {
    camera->GetTransform().SetLocalPosition(position);
    camera->GetTransform().SetLocalEulerAngles(rotation);
    camera->SetFieldOfView(v[6]);
  }
  // Saved at each change, so a drag writes the store once for every new slider value.
  SaveCameraSettings(position, rotation, v[6]);
}

// The vectors are stored as text that LoadDefaultCameraValues reads with StringToVector, so
// CameraVectorText must keep to a form which that function understands.
void DebugCanvasHandler::SaveCameraSettings(const Vec3& position, const Vec3& rotation, float fov) {
  PreferencesStore* prefs = Prefs();
  if (!prefs) return;
  prefs->SetString(GameConstants::PREF_DEBUG_CAMERA_POS, CameraVectorText(position));
  prefs->SetString(GameConstants::PREF_DEBUG_CAMERA_ROT, CameraVectorText(rotation));
  prefs->SetFloat(GameConstants::PREF_DEBUG_CAMERA_FOV, fov);
  prefs->Save();
}

// The defaults must be saved before loading, because the load reads the store and would otherwise
// bring the old values back. Without a store the load falls back to the same constants.
void DebugCanvasHandler::ResetCameraValues() {
  SaveCameraSettings(GameConstants::GAME_CAMERA_POS, GameConstants::GAME_CAMERA_ROT,
                     GameConstants::GAME_FOV);
  LoadDefaultCameraValues();
}

// Returns whether the operation was handled; the comma expressions run it and then yield true.
// UiButton::Press logs a warning when its call finds no taker, so a new button operation needs a
// line here. Arguments are ignored.
bool DebugCanvasHandler::ReceiveCall(std::string_view operation, const std::vector<std::string>&) {
  if (!development_) return false;
  if (operation == "ToggleCameraSettings") return ToggleCameraSettings(), true;
  if (operation == "ShowCameraSettings") return ShowCameraSettings(), true;
  if (operation == "HideCameraSettings") return HideCameraSettings(), true;
  if (operation == "ResetCameraValues") return ResetCameraValues(), true;
  if (operation == "GotToMoreSettings") return GotToMoreSettings(), true;
  return false;
}

}  // namespace ql
