// The level number labels: each writes its text label once, on its first frame, from the
// game controller's current level number n (already advanced on the success screen).
//   CurrentLevelNumber          n
//   CurrentLevelNumberWithText  the translation of "LEVEl_NUMBER_TEXT_2", then n
//   LastLevelNumber             its authored text with every "#" replaced by n - 1
//   NextLevelNumber             n + 1
#pragma once

#include <string>

#include "engine/core/world.h"

namespace ql {

class TextLabel;

// The shared part: find the label, read n, write the text.
class LevelNumberLabel : public Component {
 public:
  void Start() final;

 protected:
  virtual std::string TextFor(int n, const std::string& authored) = 0;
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
