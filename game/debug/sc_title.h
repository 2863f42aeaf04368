// Sc_Title: a section heading of the debug panel.
#pragma once

#include "game/debug/scroll_content.h"

namespace ql {

class Sc_Title : public ScrollContent {
 public:
  Ref<TextLabel> titleText;

  std::string Title() const { return TextOf(titleText); }
  void SetTitle(std::string text) { SetTextOf(titleText, std::move(text)); }

  static void DeclareFields(FieldList<Sc_Title>& f) { f.Add("titleText", &Sc_Title::titleText); }
};

}  // namespace ql
