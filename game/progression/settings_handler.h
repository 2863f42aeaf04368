// SettingsHandler: opens and closes the settings panel. The panel is the first child of the
// handler's object (hidden at creation, so every scene starts with it closed); the settings
// button calls OnClick; while the panel is open a tap in the game world (a finger down that is
// not over the interface) closes it, and taps on the interface leave it alone.
#pragma once

#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/ui/ui_button.h"

namespace ql {

class SettingsHandler : public Component {
 public:
  // Authored: the button that opens and closes the panel.
  Ref<UiButton> m_SettingsButton;

  // Run time
  bool isSettingsOpen = false;
  std::vector<Ref<SceneObject>> childList;

  void OnClick();
  void OnFingerDown(const Finger& finger);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  static void DeclareFields(FieldList<SettingsHandler>& f) {
    f.Add("m_SettingsButton", &SettingsHandler::m_SettingsButton);
  }

 private:
  CallbackKey fingerDown_;
  Ref<UiButton> subscribedButton_;
};

}  // namespace ql
