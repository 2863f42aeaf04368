/*
 * Breaks styled characters into lines and places them in a box. LayOutText first measures each
 * character, then splits the text greedily into line records, then walks those records to emit
 * glyphs, link boxes and caret positions. The block's total height must be known before the first
 * line can be placed, hence the separate passes. BestFitSize repeats the whole layout at trial
 * sizes and keeps no state between them.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/font_library.h"

namespace ql {

namespace {
bool IsWide(char32_t c) {
  // Chinese, Japanese and Korean characters and their punctuation break anywhere.
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

struct Line {
  int begin, end;  // styled character range, end exclusive (trailing break excluded)
  int next;        // where the next line begins (n + 1 after the last line)
  float width;
  float height;
  float ascent;
};
}  // namespace

TextLayoutResult LayOutText(const std::vector<StyledChar>& text, const TextLayoutOptions& options, FontLibrary& fonts) {
  std::u32string codepoints;
  codepoints.reserve(text.size());
  for (const StyledChar& c : text) codepoints.push_back(c.codepoint);
  fonts.Require(codepoints);
  const ImFont& font = fonts.Metrics();
  // Metrics are read at one fixed size and scaled: an advance of half that size, at relative size
  // 1.5 and font size 32, gives 24 units.
  const float unit = 1.0f / FontLibrary::kMetricsSize;
  const float ascentRatio = font.Ascent * unit;

  const int n = static_cast<int>(text.size());
  std::vector<float> advance(n);
  for (int i = 0; i < n; ++i) {
    const char32_t c = text[i].codepoint;
    if (c == '\n') continue;
    // UiDrawContext::Text makes the same substitution, so the measured width belongs to the glyph
    // that is drawn.
    const ImFontGlyph* glyph = font.FindGlyph(static_cast<ImWchar>(c > 0xFFFF ? 0xFFFD : c));
    advance[i] = (glyph ? glyph->AdvanceX : 0) * unit * text[i].size * options.fontSize;
  }

  // Greedy line breaking: at spaces, before and after wide characters, at newlines.
  std::vector<Line> lines;
  const bool wrap = options.wrap && options.box.x > 0;
  int lineStart = 0;
  // Running up to and including n gives empty text one line, and text ending in a newline a last
  // empty line. For "a\n" the lines begin at 0 and 2.
  while (lineStart <= n) {
    float width = 0;
    int breakAt = -1;       // end of the line if broken at the last opportunity
    int resumeAt = -1;      // where the next line starts then
    int i = lineStart;
    int end = n, next = n + 1;
    for (; i < n; ++i) {
      const char32_t c = text[i].codepoint;
      if (c == '\n') {
        end = i;
        next = i + 1;
        break;
      }
      // A space never forces a break, so spaces may hang past the edge. Requiring i > lineStart
      // puts at least one character on each wrapped line, so the loop advances even in a box
      // narrower than a glyph.
      if (wrap && width + advance[i] > options.box.x + 1e-3f && i > lineStart && c != ' ') {
        // A break at lineStart itself, from a leading space, would make an empty line; the word is
        // split at i instead.
        if (breakAt > lineStart) {
          end = breakAt;
          next = resumeAt;
        } else {
          end = i;
          next = i;
        }
        break;
      }
      width += advance[i];
      // The space at the break belongs to neither line: end stops before it and the next line
      // starts after it.
      if (c == ' ') {
        breakAt = i;
        resumeAt = i + 1;
      } else if (IsWide(c)) {
        breakAt = i + 1;
        resumeAt = i + 1;
      } else if (i + 1 < n && IsWide(text[i + 1].codepoint)) {
        breakAt = i + 1;
        resumeAt = i + 1;
      }
    }
    Line line{lineStart, end, next, 0, 0, 0};
    float maxSize = 0;
    for (int k = lineStart; k < end; ++k) {
      line.width += advance[k];
      maxSize = std::max(maxSize, text[k].size);
    }
    // Trailing spaces do not count for alignment.
    for (int k = end - 1; k >= lineStart && text[k].codepoint == ' '; --k) line.width -= advance[k];
    // An empty line has no characters to measure, so it takes the size of the newline at its
    // start, or 1 at the end of the text.
    if (maxSize == 0) maxSize = (lineStart < n ? text[std::min(lineStart, n - 1)].size : 1);
    line.height = maxSize * options.fontSize * options.lineSpacing;
    line.ascent = maxSize * options.fontSize * ascentRatio;
    lines.push_back(line);
    if (next > n) break;
    lineStart = next;
  }

  TextLayoutResult result;
  result.fontSize = options.fontSize;
  float total = 0, widest = 0;
  for (const Line& l : lines) {
    total += l.height;
    widest = std::max(widest, l.width);
  }
  result.extent = Vec2(widest, total);
  result.lineHeight = lines.empty() ? options.fontSize * options.lineSpacing : lines.front().height;
  float y = 0;
  // A block taller than the box gets a negative start: a box of 100 and a total of 140 give -20,
  // so it overflows equally above and below.
  if (options.verticalAlign == TextVerticalAlign::Middle) y = (options.box.y - total) * 0.5f;
  if (options.verticalAlign == TextVerticalAlign::Bottom) y = options.box.y - total;

  result.caretX.assign(n + 1, 0);
  result.caretTop.assign(n + 1, y);
  for (const Line& l : lines) {
    float x = 0;
    // Without a box width each line is its own reference, so every alignment starts at x = 0.
    const float boxWidth = options.box.x > 0 ? options.box.x : l.width;
    if (options.align == TextAlign::Center) x = (boxWidth - l.width) * 0.5f;
    if (options.align == TextAlign::Right) x = boxWidth - l.width;
    const float baseline = y + l.ascent;
    for (int k = l.begin; k < l.end; ++k) {
      const StyledChar& c = text[k];
      result.caretX[k] = x;
      result.caretTop[k] = y;
      const float size = c.size * options.fontSize;
      if (c.codepoint != ' ') {
        // Mixed sizes share one baseline. With an ascent ratio of 0.8, sizes 40 and 20 have
        // ascents 32 and 16, so the smaller glyph's top sits 16 below the line's top.
        result.glyphs.push_back({c.codepoint, x, baseline - size * ascentRatio, size, c.color, c.ownColor, c.link, k});
      }
      if (c.link >= 0) {
        LinkBox* last = result.linkBoxes.empty() ? nullptr : &result.linkBoxes.back();
        // Extends the previous box only if it has the same link, touches this character and lies
        // on the same line, so a link wrapped over two lines gets two boxes.
        if (last && last->link == c.link && std::abs(last->max.x - x) < 1e-3f && last->min.y == y) {
          last->max.x = x + advance[k];
        } else {
          result.linkBoxes.push_back({c.link, Vec2(x, y), Vec2(x + advance[k], y + l.height)});
        }
      }
      x += advance[k];
    }
    // Caret positions after the line's last character and over skipped break characters.
    for (int k = l.end; k <= n && (k == l.end || k < l.next); ++k) {
      result.caretX[k] = x;
      result.caretTop[k] = y;
    }
    y += l.height;
  }
  return result;
}

float BestFitSize(const std::vector<StyledChar>& text, TextLayoutOptions options, float minSize, float maxSize,
                  FontLibrary& fonts) {
  int lo = static_cast<int>(std::floor(minSize));
  int hi = static_cast<int>(std::floor(std::max(minSize, maxSize)));
  auto fits = [&](int size) {
    options.fontSize = static_cast<float>(size);
    const TextLayoutResult r = LayOutText(text, options, fonts);
    return r.extent.y <= options.box.y + 1e-3f && (options.box.x <= 0 || r.extent.x <= options.box.x + 1e-3f);
  };
  // Trying the maximum first settles the common roomy case with one layout.
  if (fits(hi)) return static_cast<float>(hi);
  while (lo < hi) {
    // Rounding up matters: with lo 17 and hi 18, rounding down would give 17 again and never
    // finish. From 10 to 40 with 17 the largest that fits, the trials are 40, 25, 17, 21, 19, 18.
    const int mid = (lo + hi + 1) / 2;
    if (fits(mid)) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  // The minimum is returned without having passed the test when nothing larger fits.
  return static_cast<float>(lo);
}

}  // namespace ql
