/*
 * Each enable reads the game clock, lets ChooseText pick one text and writes it to the label that
 * Awake looked up. The streak lives in lastKillTime and comboShotNumber, which ChooseText updates
 * on each call, so it must run once per kill.
 */
#include "game/hero/kill_text.h"

#include "engine/services/localization.h"
#include "engine/ui/rich_text_label.h"

namespace ql {

void KillText::Awake() {
  textMesh = Get<RichTextLabel>();
}

void KillText::OnEnable() {
  std::string text = ChooseText(static_cast<float>(GetWorld().Time().Time()));
  if (RichTextLabel* label = textMesh.Get()) label->SetText(std::move(text));
}

template <std::size_t N>
std::string KillText::Translated(const std::array<std::string_view, N>& keys, std::size_t index,
                                 const std::string& text) const {
  const Localization* texts = GetWorld().Service<Localization>();
  if (!texts || index >= keys.size()) return text;
  return texts->Translate(keys[index], text);
}

std::string KillText::ChooseText(float now) {
  // The first kill of a streak counts as 0: kills at 10, 12 and 14 s give 0, 1 and 2. A gap of
  // exactly 3 s starts again at 0.
  comboShotNumber = now - lastKillTime < kStreakWindow ? comboShotNumber + 1 : 0;
  lastKillTime = now;
  Random& rng = GetWorld().Rng();
  const std::array<std::string_view, 1> headShotKey{kHeadShotTextKey};
  if (comboShotNumber >= kFirstStreakShown && !comboTexts.empty()) {
    const auto pick = static_cast<std::size_t>(rng.Range(0, static_cast<int>(comboTexts.size())));
    return Translated(kComboTextKeys, pick, comboTexts[pick]) + std::to_string(comboShotNumber) + "!";
  }
  // Authored data may empty the list; the head-shot text is then the only one left.
  if (generalKillTexts.empty()) return Translated(headShotKey, 0, headShotText);
  const auto general =
      static_cast<std::size_t>(rng.Range(0, static_cast<int>(generalKillTexts.size())));
  // The general index is already drawn here, so a head shot takes two numbers from the world's
  // generator and other kills one.
  if (isHeadShot && rng.Range(0, 4) == 0) return Translated(headShotKey, 0, headShotText);
  return Translated(kGeneralKillTextKeys, general, generalKillTexts[general]);
}

}  // namespace ql
