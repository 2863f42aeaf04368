// RichTextLabel: a TextLabel whose text carries markup: <color=#RRGGBB> or <color=#RRGGBBAA>
// or a colour name (red, green, blue, yellow, orange, white, black, grey) ... </color>;
// <size=40> (canvas units), <size=150%> or <size=+8> ... </size>; <link=id> or
// <link="id"> ... </link>; <b>, <i> (kept as plain text styling: no effect), <br>.
// Tags nest; a malformed or unknown tag is shown as written. Links are found under a
// screen point, by their identifier.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/text_label.h"

namespace ql {

struct TextLink {
  std::string id;
  std::string text;
};

class RichTextLabel : public TextLabel {
 public:
  static void DeclareFields(FieldList<RichTextLabel>& f) { f.Inherit<TextLabel>(); }

  // The links of the current text, in order.
  std::vector<TextLink> Links() const;
  // The index of the link under a screen point (-1 when none); the interface must have been
  // laid out (it is, once per frame and before every hit test).
  int FindLinkAt(Vec2 screenPoint);
  // The text without markup.
  std::string PlainText() const;

 protected:
  void BuildStyled(std::vector<StyledChar>& out) const override;

 private:
  void Parse(std::vector<StyledChar>* styled, std::vector<TextLink>* links) const;
};

}  // namespace ql
