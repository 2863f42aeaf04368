// HaptikController: the vibration switch of the settings panel, the twin of the sound switch
// (VolumeController) for the game controller's persisted CanPlayHaptik. It also flips when
// the pointer is pressed and released over its own collider.
#pragma once

#include "engine/core/world.h"
#include "engine/ui/ui_button.h"

namespace ql {

class HaptikController : public Component {
 public:
  bool isVibrationOn = true;

  void toggle();
  void handleUI();

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnPointerClick() override { toggle(); }

  static void DeclareFields(FieldList<HaptikController>& f) {
    f.Add("isVibrationOn", &HaptikController::isVibrationOn);
  }

 private:
  Ref<UiButton> button_;
};

}  // namespace ql
