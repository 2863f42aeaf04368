// The level number labels: each writes its text label from the game controller's current
// level number n (already advanced on the success screen):
//   CurrentLevelNumber          n
//   CurrentLevelNumberWithText  the translation of "LEVEl_NUMBER_TEXT_2", then n
//   LastLevelNumber             its authored text with every "#" replaced by n - 1
//   NextLevelNumber             n + 1
// The text is written when the label first goes live, and again when the scene it came with
// has loaded (the controller reads the level number then), so the first frame drawn never
// shows the authored placeholder ("Level 1", "LEVEL # COMPLETE"). A TranslatedText on the
// same object comes before the label, so that the number goes into the translation.
#pragma once

#include <string>

#include "engine/core/world.h"

namespace ql {

class TextLabel;

// The shared part: find the label, read n, write the text.
class LevelNumberLabel : public Component {
 public:
  void OnEnable() final;
  void OnDestroy() final;

 protected:
  virtual std::string TextFor(int n, const std::string& authored) = 0;

 private:
  void Write();
  void OnSceneLoaded(int buildIndex);

  bool written_ = false, waitingForLoad_ = false;
  std::string authored_;  // the label's text before the first write
};

class CurrentLevelNumber : public LevelNumberLabel {
 protected:
  std::string TextFor(int n, const std::string&) override { return std::to_string(n); }
};

class CurrentLevelNumberWithText : public LevelNumberLabel {
 public:
  static constexpr const char* kKey = "LEVEl_NUMBER_TEXT_2";
  static constexpr const char* kFallback = "关卡 ";

 protected:
  std::string TextFor(int n, const std::string&) override;
};

class LastLevelNumber : public LevelNumberLabel {
 public:
  int levelNumber = 1;

  static void DeclareFields(FieldList<LastLevelNumber>& f) {
    f.Add("levelNumber", &LastLevelNumber::levelNumber);
  }

 protected:
  std::string TextFor(int n, const std::string& authored) override;
};

class NextLevelNumber : public LevelNumberLabel {
 protected:
  std::string TextFor(int n, const std::string&) override { return std::to_string(n + 1); }
};

}  // namespace ql
