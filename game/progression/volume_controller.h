// VolumeController: the sound switch of the settings panel. Its first child is the "on"
// picture, its second the "off" picture; a click on the button of its own object (or a
// call of Toggle) flips the game controller's persisted CanPlaySound.
#pragma once

#include "engine/core/world.h"
#include "engine/ui/ui_button.h"

namespace ql {

class VolumeController : public Component {
 public:
  bool isMusicOn = true;

  void Toggle();
  // Shows the picture that matches the flag.
  void handleUI();

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  static void DeclareFields(FieldList<VolumeController>& f) {
    f.Add("isMusicOn", &VolumeController::isMusicOn);
  }

 private:
  Ref<UiButton> button_;
};

}  // namespace ql
