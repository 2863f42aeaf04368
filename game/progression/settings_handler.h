// SettingsHandler: opens and closes the settings panel. The panel is the first child of the
// handler's object (hidden at creation, so every scene starts with it closed); the settings
// button calls OnClick (an authored call of the button); while the panel is open a tap in the game
// world (a finger down that is not over the interface) closes it, and taps on the interface leave
// it alone.
#pragma once

#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_service.h"

namespace ql {

class SettingsHandler : public Component {
 public:
  bool isSettingsOpen = false;
  std::vector<Ref<SceneObject>> childList;

  void OnClick();
  void OnFingerDown(const Finger& finger);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>& arguments) override;

 private:
  CallbackKey fingerDown_;
};

}  // namespace ql
