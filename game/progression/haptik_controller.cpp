/*
 * Keeps the switch, its pictures and the game controller's setting in step: Start reads the
 * setting, toggle flips it and writes it back, and both finish with handleUI.
 */
#include "game/progression/haptik_controller.h"

#include "game/flow/game_controller.h"
#include "game/progression/switch_pictures.h"

namespace ql {

bool HaptikController::ReceiveCall(std::string_view operation, const std::vector<std::string>&) {
  if (operation == "toggle") {
    toggle();
    return true;
  }
  if (operation == "handleUI") {
    handleUI();
    return true;
  }
  return false;
}

void HaptikController::Start() {
  // Without a controller the authored value of isVibrationOn stands.
  if (const GameController* controller = GameController::Instance())
    isVibrationOn = controller->CanPlayHaptik();
  handleUI();
}

void HaptikController::handleUI() {
  ShowSwitchPictures(Object(), isVibrationOn);
}

void HaptikController::toggle() {
  isVibrationOn = !isVibrationOn;
  if (GameController* controller = GameController::Instance())
    controller->SetCanPlayHaptik(isVibrationOn);
  handleUI();
}

}  // namespace ql
