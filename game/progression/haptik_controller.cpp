#include "game/progression/haptik_controller.h"

#include "game/flow/game_controller.h"
#include "game/progression/switch_pictures.h"

namespace ql {

void HaptikController::OnEnable() {
  button_ = Get<UiButton>();
  if (UiButton* button = button_.Get()) button->onClick.Add(this, &HaptikController::toggle);
}

void HaptikController::OnDisable() {
  if (UiButton* button = button_.Get()) button->onClick.Remove(this, &HaptikController::toggle);
}

void HaptikController::Start() {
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
