// KillText: names the kill that just happened each time its object is switched on (authored
// data switches it): a streak text for the third and later kills each within 3 s of game
// time of the one before, else a general text, or "Head Shot!" one time in four for a head
// shot.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace ql {

class RichTextLabel;

class KillText : public Component {
 public:
  Ref<RichTextLabel> textMesh;
  float lastKillTime = 0;
  std::vector<std::string> generalKillTexts{"横冲直撞！", "Shredded!", "Kill Streak!",
                                            "Killer Shot!", "Pro Kill!"};
  std::vector<std::string> comboTexts{"Amazing Combo x ", "Combo Shot x "};
  std::string headShotText = "Head Shot!";
  bool isHeadShot = false;
  int comboShotNumber = 0;

  // The translation keys of the texts above, entry by entry; an entry without a key, or a
  // key without a translation, shows the text itself.
  static constexpr std::array<std::string_view, 5> kGeneralKillTextKeys{
      "RAMPAGE_TEXT", "SHREDDED_TEXT", "KILL_STREAK_TEXT", "KILLER_SHOT_TEXT", "PRO_KILL_TEXT"};
  static constexpr std::array<std::string_view, 2> kComboTextKeys{"AMAZING_COMBO_TEXT",
                                                                  "COMBO_SHOT_TEXT"};
  static constexpr std::string_view kHeadShotTextKey = "HEAD_SHOT_TEXT";

  // Kills closer together than this keep a streak going.
  static constexpr float kStreakWindow = 3.0f;
  // The streak number from which the streak text replaces the kill text.
  static constexpr int kFirstStreakShown = 2;

  static void DeclareFields(FieldList<KillText>& f) {
    f.Add("generalKillTexts", &KillText::generalKillTexts)
        .Add("comboTexts", &KillText::comboTexts)
        .Add("headShotText", &KillText::headShotText)
        .Add("isHeadShot", &KillText::isHeadShot);
  }

  void Awake() override;
  void OnEnable() override;

 private:
  std::string ChooseText(float now);
  // The current language's form of a text of the lists (keys[index] with the text as its
  // fallback).
  template <std::size_t N>
  std::string Translated(const std::array<std::string_view, N>& keys, std::size_t index,
                         const std::string& text) const;
};

}  // namespace ql
