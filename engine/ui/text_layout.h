// Text layout shared by the labels: styled characters in, positioned glyphs and link boxes
// out, in box space (origin at the box's top-left corner, y down, canvas units). Wraps at
// spaces and between Chinese characters; aligns lines and the block; best fit picks the
// largest size in a range that fits the box.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace ql {

class FontLibrary;

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

struct StyledChar {
  char32_t codepoint;
  float size;  // relative to the label's font size (1 = the label's size)
  Color color;  // used when ownColor, else the label's colour
  bool ownColor;
  int link;  // -1: none
};

struct LaidGlyph {
  char32_t codepoint;
  float x, top, size;  // box space; size in canvas units
  Color color;
  bool ownColor;
  int link;
  int source;  // index of the styled character
};

struct LinkBox {
  int link;
  Vec2 min, max;  // box space
};

struct TextLayoutOptions {
  Vec2 box{0};
  float fontSize = 32;
  TextAlign align = TextAlign::Left;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
  bool wrap = true;
  float lineSpacing = 1;
};

struct TextLayoutResult {
  std::vector<LaidGlyph> glyphs;
  std::vector<LinkBox> linkBoxes;
  std::vector<float> caretX;    // caret x before each source character, then after the last
  std::vector<float> caretTop;  // line top for each caret position
  float lineHeight = 0;         // of the first line
  Vec2 extent{0};               // width and height of the laid-out block
  float fontSize = 0;           // the size used (best fit may shrink it)
};

TextLayoutResult LayOutText(const std::vector<StyledChar>& text, const TextLayoutOptions& options, FontLibrary& fonts);
// Largest integer size in [minSize, maxSize] whose layout fits the box (minSize if none).
float BestFitSize(const std::vector<StyledChar>& text, TextLayoutOptions options, float minSize, float maxSize,
                  FontLibrary& fonts);

}  // namespace ql
