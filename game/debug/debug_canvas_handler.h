// DebugCanvasHandler: the development build's debug canvas in the game scene. On its first
// frame it applies the stored debug settings (camera placement, interface, background and
// its colour, fog, the touch marker); its camera panel, opened by the screen controller's
// hidden gesture, moves the camera at once and stores the placement for later loads.
//
// In a player's build (no DevelopmentMode) it removes its panel and marker at creation and
// applies nothing, so a profile once used for development never changes what a player sees.
#pragma once

#include <vector>

#include "engine/input/input_service.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text_field.h"
#include "engine/core/world.h"

namespace ql {

class PreferencesStore;

class DebugCanvasHandler : public Component {
 public:
  // ---- authored ----
  Ref<SceneObject> debugCanvas;
  Ref<SceneObject> marker;
  // Position x, y, z; rotation x, y, z (Euler degrees); field of view.
  std::vector<Ref<UiSlider>> posRotFov;
  std::vector<Ref<SceneObject>> uiGameObjects;
  Ref<UiImage> m_ColorPreview;
  Ref<UiTextField> m_BgInputField;
  std::vector<Ref<SceneObject>> m_BackgroundGameObjects;

  // ---- run time ----
  Ref<Camera> m_MainCam;
  bool isMarkerOn = false;

  static constexpr int kSliderCount = 7;

  void LoadDefaultCameraValues();
  void InitToggleMarker();
  void InitToggleUI();
  void InitToggleBackground();
  void InitBgColor();
  void InitFog();
  void OnFingerSet(const Finger& finger);
  void OnFingerUp(const Finger& finger);
  void GotToMoreSettings();
  void ToggleCameraSettings();
  void ShowCameraSettings();
  void HideCameraSettings();
  void OnBackgroundHexColorChanged(const std::string& newColorText);
  void HandleUpdate(int index);
  void SaveCameraSettings(const Vec3& position, const Vec3& rotation, float fov);
  void ResetCameraValues();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>& arguments) override;

  static void DeclareFields(FieldList<DebugCanvasHandler>& f);
  // Seven sliders, each present.
  std::vector<std::string> Validate() const;

 private:
  PreferencesStore* Prefs() const;
  Camera* MainCamera();

  bool development_ = false;
  CallbackKey fingerUpdateKey_;
  CallbackKey fingerUpKey_;
};

}  // namespace ql
