// TextLabel: a text in its rectangle with a colour, a size in canvas units, horizontal and
// vertical alignment, wrapping, line spacing and best fit (the largest size between a
// minimum and a maximum that fits). Layout is cached until the text, the size or the
// rectangle changes. RichTextLabel adds markup.
#pragma once

#include <string>

#include "engine/ui/text_layout.h"
#include "engine/ui/ui_graphic.h"

namespace ql {

template <>
struct EnumNames<TextAlign> {
  static constexpr std::pair<TextAlign, const char*> kEntries[] = {
      {TextAlign::Left, "Left"}, {TextAlign::Center, "Center"}, {TextAlign::Right, "Right"}};
};
template <>
struct EnumNames<TextVerticalAlign> {
  static constexpr std::pair<TextVerticalAlign, const char*> kEntries[] = {
      {TextVerticalAlign::Top, "Top"}, {TextVerticalAlign::Middle, "Middle"}, {TextVerticalAlign::Bottom, "Bottom"}};
};

class TextLabel : public UiGraphic {
 public:
  std::string text;
  float fontSize = 32;
  TextAlign align = TextAlign::Left;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
  bool wrap = true;
  float lineSpacing = 1;
  bool bestFit = false;
  float bestFitMin = 10;
  float bestFitMax = 40;
  // A drop shadow drawn under the text in one colour, offset in canvas units (x right, y up);
  // a transparent colour (the default) draws none.
  Color shadowColor{0, 0, 0, 0};
  Vec2 shadowOffset{3, -7};

  static void DeclareFields(FieldList<TextLabel>& f);

  const std::string& Text() const { return text; }
  void SetText(std::string value) { text = std::move(value); }

  // The layout for the current rectangle (computed now if stale).
  const TextLayoutResult& Layout();
  // Screen point to box space of this label (after a layout of the interface).
  Vec2 ScreenToBox(Vec2 screenPoint) const;

  void UiPrepare(UiDrawContext& ctx) override;
  void UiDraw(UiDrawContext& ctx) override;

 protected:
  // Styled characters of the current text (rich text parses its markup here).
  virtual void BuildStyled(std::vector<StyledChar>& out) const;

 private:
  FontLibrary* Fonts() const;

  TextLayoutResult layout_;
  std::string layoutText_;
  Vec2 layoutBox_{-1};
  float layoutSize_ = -1;
  unsigned layoutSettings_ = 0;
  bool hasLayout_ = false;
};

}  // namespace ql
