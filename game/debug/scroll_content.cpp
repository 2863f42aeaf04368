/*
 * Reads a widget's height and reads or writes its labels, tolerating empty references.
 */
#include "game/debug/scroll_content.h"

namespace ql {

// A widget of height 0 is still counted for spacing in TotalContentHeight.
float ScrollContent::Height() const {
  const UiRect* rect = rect_.Get();
  return rect ? rect->Height() : 0;
}

std::string ScrollContent::TextOf(const Ref<TextLabel>& label) {
  const TextLabel* l = label.Get();
  return l ? l->Text() : std::string();
}

void ScrollContent::SetTextOf(const Ref<TextLabel>& label, std::string text) {
  if (TextLabel* l = label.Get()) l->SetText(std::move(text));
}

}  // namespace ql
