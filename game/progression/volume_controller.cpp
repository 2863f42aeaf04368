/*
 * Keeps a switch's two pictures and the game controller's sound flag in step with isMusicOn: Start
 * reads the flag from the controller, Toggle writes it back.
 */
#include "game/progression/volume_controller.h"

#include "game/flow/game_controller.h"
#include "game/progression/switch_pictures.h"

namespace ql {

bool VolumeController::ReceiveCall(std::string_view operation, const std::vector<std::string>&) {
  if (operation == "Toggle") {
    Toggle();
    return true;
  }
  if (operation == "handleUI") {
    handleUI();
    return true;
  }
  // Operation names must match exactly, including case.
  return false;
}

void VolumeController::Start() {
  // Without a controller the authored isMusicOn stands.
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
