/*
 * Picks and shows a text on every enable, using the label found in Awake. The streak count and
 * last kill time carry over between enables, so ChooseText must run once per kill.
 */
#include "game/hero/kill_text.h"

#include "engine/ui/rich_text_label.h"

namespace ql {

void KillText::Awake() {
  textMesh = Get<RichTextLabel>();
}

void KillText::OnEnable() {
  std::string text = ChooseText(static_cast<float>(GetWorld().Time().Time()));
  if (RichTextLabel* label = textMesh.Get()) label->SetText(std::move(text));
}

std::string KillText::ChooseText(float now) {
  // The first kill counts as 0: kills at 10, 12 and 14 s give 0, 1 and 2, and the third shows the
  // streak text.
  comboShotNumber = now - lastKillTime < kStreakWindow ? comboShotNumber + 1 : 0;
  lastKillTime = now;
  Random& rng = GetWorld().Rng();
  if (comboShotNumber >= kFirstStreakShown && !comboTexts.empty()) {
    const auto pick = static_cast<std::size_t>(rng.Range(0, static_cast<int>(comboTexts.size())));
    return comboTexts[pick] + std::to_string(comboShotNumber) + "!";
  }
  // Authored data may empty the list; the head-shot text is then the only one left.
  if (generalKillTexts.empty()) return headShotText;
  const auto general =
      static_cast<std::size_t>(rng.Range(0, static_cast<int>(generalKillTexts.size())));
  if (isHeadShot && rng.Range(0, 4) == 0) return headShotText;
  return generalKillTexts[general];
}

}  // namespace ql
