#include "game/flow/level_labels.h"

#include "engine/services/localization.h"
#include "engine/ui/text_label.h"
#include "game/flow/game_controller.h"

namespace ql {

void LevelNumberLabel::Start() {
  TextLabel* label = Get<TextLabel>();
  const GameController* controller = GameController::Instance();
  if (!label || !controller) return;
  label->SetText(TextFor(controller->CurrentLevelNumber(), label->Text()));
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
