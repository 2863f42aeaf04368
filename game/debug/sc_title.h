// Sc_Title: a section heading of the debug panel.
#pragma once

#include "game/debug/labelled_content.h"

namespace ql {

class Sc_Title : public LabelledContent {
 public:
  std::string Title() const { return Label(); }
  void SetTitle(std::string text) { SetLabel(std::move(text)); }

  static void DeclareFields(FieldList<Sc_Title>& f) { f.Add("titleText", &Sc_Title::labelText); }
};

}  // namespace ql
