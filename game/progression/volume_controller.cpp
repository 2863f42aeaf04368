#include "game/progression/volume_controller.h"

#include "game/flow/game_controller.h"
#include "game/progression/switch_pictures.h"

namespace ql {

void VolumeController::OnEnable() {
  button_ = Get<UiButton>();
  if (UiButton* button = button_.Get()) button->onClick.Add(this, &VolumeController::Toggle);
}

void VolumeController::OnDisable() {
  if (UiButton* button = button_.Get()) button->onClick.Remove(this, &VolumeController::Toggle);
}

void VolumeController::Start() {
  if (const GameController* controller = GameController::Instance())
    isMusicOn = controller->CanPlaySound();
  handleUI();
}

void VolumeController::handleUI() {
  ShowSwitchPictures(Object(), isMusicOn);
}

void VolumeController::Toggle() {
  isMusicOn = !isMusicOn;
  if (GameController* controller = GameController::Instance())
    controller->SetCanPlaySound(isMusicOn);
  handleUI();
}

}  // namespace ql
