#include "game/flow/level_labels.h"

#include "engine/services/localization.h"
#include "engine/ui/text_label.h"
#include "game/flow/game_controller.h"

namespace ql {

void LevelNumberLabel::OnEnable() {
  if (written_) return;
  Write();
  // A label that wakes with its scene sees the previous level's number until the controller
  // has answered the load; the controller listens from the start-up scene, so it answers first.
  waitingForLoad_ = true;
  GetWorld().sceneLoaded.Add(this, &LevelNumberLabel::OnSceneLoaded);
}

void LevelNumberLabel::OnSceneLoaded(int) {
  Write();
  waitingForLoad_ = false;
  GetWorld().sceneLoaded.Remove(this, &LevelNumberLabel::OnSceneLoaded);
}

void LevelNumberLabel::OnDestroy() {
  if (waitingForLoad_) GetWorld().sceneLoaded.Remove(this, &LevelNumberLabel::OnSceneLoaded);
}

void LevelNumberLabel::Write() {
  TextLabel* label = Get<TextLabel>();
  const GameController* controller = GameController::Instance();
  if (!label || !controller) return;
  if (!written_) authored_ = label->Text();
  written_ = true;
  label->SetText(TextFor(controller->CurrentLevelNumber(), authored_));
}

std::string CurrentLevelNumberWithText::TextFor(int n, const std::string&) {
  const Localization* texts = GetWorld().Service<Localization>();
  const std::string prefix = texts ? texts->Translate(kKey, kFallback) : std::string(kFallback);
  return prefix + std::to_string(n);
}

std::string LastLevelNumber::TextFor(int n, const std::string& authored) {
  levelNumber = n - 1;
  const std::string number = std::to_string(levelNumber);
  std::string text;
  for (const char c : authored) {
    if (c == '#')
      text += number;
    else
      text += c;
  }
  return text;
}

}  // namespace ql
