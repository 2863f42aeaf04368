// HaptikController: the vibration switch of the settings panel, the twin of the sound switch
// (VolumeController) for the game controller's persisted CanPlayHaptik. It also flips when
// the pointer is pressed and released over its own collider.
#pragma once

#include "engine/core/world.h"

namespace ql {

class HaptikController : public Component {
 public:
  bool isVibrationOn = true;

  void toggle();
  void handleUI();

  void Start() override;
  // Authored calls: "toggle" (the switch's button) and "handleUI".
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>& arguments) override;
  void OnPointerClick() override { toggle(); }

  static void DeclareFields(FieldList<HaptikController>& f) {
    f.Add("isVibrationOn", &HaptikController::isVibrationOn);
  }
};

}  // namespace ql
