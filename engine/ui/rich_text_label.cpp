/*
 * Turns tagged text into styled characters and a list of links. One parser, Parse, serves
 * BuildStyled, Links and PlainText, each asking for the output it needs, so link numbers agree
 * between them. Open tags live on stacks, and a closing tag returns to the style before it.
 * FindLinkAt works on the finished layout instead of the text.
 */
#include "engine/ui/rich_text_label.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "engine/ui/font_library.h"

namespace ql {

namespace {
std::string Narrow(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

// Six digits leave alpha at 255, so 80FF00 gives about 0.5, 1, 0, 1. The end pointer check refuses
// pairs such as 1G, and out is written only on success.
bool ParseHexColor(std::string_view hex, Color& out) {
  if (hex.size() != 6 && hex.size() != 8) return false;
  unsigned value[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < hex.size() / 2; ++i) {
    auto r = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, value[i], 16);
    if (r.ec != std::errc() || r.ptr != hex.data() + 2 * i + 2) return false;
  }
  out = {value[0] / 255.0f, value[1] / 255.0f, value[2] / 255.0f, value[3] / 255.0f};
  return true;
}

// Colour names must be lower case, unlike tag names, which Parse lowers first.
bool ParseColor(std::string_view v, Color& out) {
  if (!v.empty() && v.front() == '#') return ParseHexColor(v.substr(1), out);
  static const std::pair<const char*, Color> kNames[] = {
      {"red", {1, 0, 0, 1}},        {"green", {0, 1, 0, 1}},      {"blue", {0, 0, 1, 1}},
      {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.5f, 0, 1}}, {"white", {1, 1, 1, 1}},
      {"black", {0, 0, 0, 1}},      {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
      {"purple", {0.63f, 0.13f, 0.94f, 1}}};
  for (const auto& [name, color] : kNames) {
    if (v == name) {
      out = color;
      return true;
    }
  }
  return false;
}

// The whole string must be a number, so 12px fails. out may be overwritten even then.
bool ParseNumber(std::string_view v, float& out) {
  if (v.empty()) return false;
  std::string s(v);
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  return end == s.c_str() + s.size();
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}
}  // namespace

// Either output may be null. The first entry of the size and colour stacks is never popped, so a
// surplus closing tag is harmless and back() is always valid.
void RichTextLabel::Parse(std::vector<StyledChar>* styled, std::vector<TextLink>* links) const {
  const std::u32string s = DecodeUtf8(text);
  struct Style {
    float size;
    Color color;
    bool ownColor;
  };
  // Sizes are factors of fontSize, so 1 is the label's own size.
  std::vector<Style> sizeStack{{1, color, false}};
  std::vector<std::pair<Color, bool>> colorStack{{color, false}};
  std::vector<int> linkStack;
  int linkCount = 0;
  auto emit = [&](char32_t c) {
    if (styled) {
      styled->push_back({c, sizeStack.back().size, colorStack.back().first, colorStack.back().second,
                         linkStack.empty() ? -1 : linkStack.back()});
    }
    // The index relies on links being empty on entry. Inside nested links only the innermost one
    // collects the text.
    if (links && !linkStack.empty()) AppendUtf8((*links)[linkStack.back()].text, c);
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '<') {
      emit(s[i]);
      continue;
    }
    const std::size_t close = s.find('>', i + 1);
    if (close == std::u32string::npos) {
      emit(s[i]);
      continue;
    }
    const std::string tag = Narrow(std::u32string_view(s).substr(i + 1, close - i - 1));
    std::string name = tag, value;
    if (const auto eq = tag.find('='); eq != std::string::npos) {
      name = tag.substr(0, eq);
      value = std::string(Unquote(tag.substr(eq + 1)));
    }
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // Bold, italic and underline tags count as known, so they vanish from the text without
    // changing the style.
    bool known = true;
    if (name == "color") {
      Color c;
      known = ParseColor(value, c);
      if (known) colorStack.push_back({c, true});
    } else if (name == "/color") {
      if (colorStack.size() > 1) colorStack.pop_back();
    } else if (name == "size") {
      float v = 0;
      const float current = sizeStack.back().size;
      // Percentages multiply the enclosing size: 50% inside 200% gives a factor of 1.
      if (!value.empty() && value.back() == '%' && ParseNumber(std::string_view(value).substr(0, value.size() - 1), v)) {
        sizeStack.push_back({current * v / 100.0f, {}, false});
      } else if (!value.empty() && (value.front() == '+' || value.front() == '-') && ParseNumber(value, v)) {
        // A sign means relative, so it is tested before plain numbers. With fontSize 20, +10 turns
        // 1 into 1.5, and a plain 30 also gives 1.5. The lower bound avoids dividing by zero.
        sizeStack.push_back({current + v / std::max(fontSize, 1e-3f), {}, false});
      } else if (ParseNumber(value, v) && v >= 0) {
        sizeStack.push_back({v / std::max(fontSize, 1e-3f), {}, false});
      } else {
        known = false;
      }
      // A large negative step, such as -30 at fontSize 20, would give -0.5 and ends at 0.
      if (known) sizeStack.back().size = std::max(sizeStack.back().size, 0.0f);
    } else if (name == "/size") {
      if (sizeStack.size() > 1) sizeStack.pop_back();
    } else if (name == "link") {
      if (links) links->push_back({value, {}});
      // Counted even without a links output, so the numbers in styled characters match positions
      // in Links().
      linkStack.push_back(linkCount++);
    } else if (name == "/link") {
      if (!linkStack.empty()) linkStack.pop_back();
    } else if (name == "br") {
      emit('\n');
    } else if (name == "b" || name == "/b" || name == "i" || name == "/i" || name == "u" || name == "/u") {
    } else {
      known = false;
    }
    if (!known) {
      // Only the bracket is emitted and scanning goes on right behind it, so in "<x <br>" the
      // inner tag still breaks the line.
      emit(s[i]);  // shown as written
      continue;
    }
    // The loop's own increment then steps past the closing bracket.
    i = close;
  }
}

void RichTextLabel::BuildStyled(std::vector<StyledChar>& out) const { Parse(&out, nullptr); }

std::vector<TextLink> RichTextLabel::Links() const {
  std::vector<TextLink> links;
  Parse(nullptr, &links);
  return links;
}

// Tags are dropped, while br appears as a newline and unknown tags stay as written.
std::string RichTextLabel::PlainText() const {
  std::vector<StyledChar> styled;
  Parse(&styled, nullptr);
  std::string out;
  for (const StyledChar& c : styled) AppendUtf8(out, c.codepoint);
  return out;
}

// Returns the link of the first box holding the point, edges included, or -1. The point is first
// brought into the box space that the layout uses.
int RichTextLabel::FindLinkAt(Vec2 screenPoint) {
  const TextLayoutResult& layout = Layout();
  if (layout.linkBoxes.empty()) return -1;
  const Vec2 p = ScreenToBox(screenPoint);
  for (const LinkBox& box : layout.linkBoxes) {
    if (p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y) return box.link;
  }
  return -1;
}

}  // namespace ql
