// KillText: names the kill that just happened each time its object is switched on (authored
// data switches it): a streak text for the third and later kills each within 3 s of game
// time of the one before, else a general text, or "Head Shot!" one time in four for a head
// shot.
#pragma once

#include <string>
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
};

}  // namespace ql
