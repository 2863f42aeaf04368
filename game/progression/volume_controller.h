// VolumeController: the sound switch of the settings panel. Its first child is the "on"
// picture, its second the "off" picture; Toggle (which the switch's button calls) flips the
// game controller's persisted CanPlaySound.
#pragma once

#include "engine/core/world.h"

namespace ql {

class VolumeController : public Component {
 public:
  bool isMusicOn = true;

  void Toggle();
  // Shows the picture that matches the flag.
  void handleUI();

  void Start() override;
  // Authored calls: "Toggle" (the switch's button) and "handleUI".
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>& arguments) override;

  static void DeclareFields(FieldList<VolumeController>& f) {
    f.Add("isMusicOn", &VolumeController::isMusicOn);
  }
};

}  // namespace ql
