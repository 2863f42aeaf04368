/*
 * Turns typed text into numbers and colours, and colours and vectors back into text. The number
 * parsers require the conversion to end exactly at the end of the text, which is how trailing
 * characters are refused. Both ways of writing a colour, by name or by hex digits, are first
 * brought to one packed 32-bit value with red in the top byte and alpha in the lowest, and a
 * single helper splits that into channels.
 */
#include "game/debug/debug_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/platform/charconv.h"

namespace ql {
namespace {

// Gives 0 to 15, or -1 for a character that is no hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Names must be in lower case here, since ParseHtmlColor lowers the typed text before comparing.
constexpr std::pair<std::string_view, std::uint32_t> kNamedColours[] = {
    {"red", 0xFF0000FF},      {"cyan", 0x00FFFFFF},      {"blue", 0x0000FFFF},
    {"darkblue", 0x0000A0FF}, {"lightblue", 0xADD8E6FF}, {"purple", 0x800080FF},
    {"yellow", 0xFFFF00FF},   {"lime", 0x00FF00FF},      {"fuchsia", 0xFF00FFFF},
    {"white", 0xFFFFFFFF},    {"silver", 0xC0C0C0FF},    {"grey", 0x808080FF},
    {"gray", 0x808080FF},     {"black", 0x000000FF},     {"orange", 0xFFA500FF},
    {"brown", 0xA52A2AFF},    {"maroon", 0x800000FF},    {"green", 0x008000FF},
    {"olive", 0x808000FF},    {"navy", 0x000080FF},      {"teal", 0x008080FF},
    {"aqua", 0x00FFFFFF},     {"magenta", 0xFF00FFFF}};

// Orange, 0xFFA500FF, gives red 255/255 = 1, green 165/255 = about 0.65, blue 0 and alpha 1.
Color FromRgba(std::uint32_t rgba) {
  auto channel = [rgba](int shift) { return static_cast<float>((rgba >> shift) & 0xFF) / 255.0f; };
  return Color{channel(24), channel(16), channel(8), channel(0)};
}

}  // namespace

std::optional<std::int64_t> ParseWholeNumber(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // "12a" stops at the "a", short of the end, and a number beyond 64 bits sets the error code;
  // both give none.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<float> ParseDecimal(std::string_view text) {
  // from_chars takes neither a leading plus nor a bare point ("5." and ".5" are fine).
  float value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = FloatFromChars(text.data(), end, value, std::chars_format::fixed);
  // The fixed format takes no exponent, so "1e3" stops at the "e" and is refused. The finite test
  // keeps out "inf" and "nan".
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<Color> ParseHtmlColor(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.front() != '#') {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [name, rgba] : kNamedColours)
      if (name == lower) return FromRgba(rgba);
    return std::nullopt;
  }
  const std::string_view digits = text.substr(1);
  // Checked before any shifting, so HexDigit's -1 can't get into the packed value.
  for (char c : digits)
    if (HexDigit(c) < 0) return std::nullopt;
  std::uint32_t rgba = 0;
  switch (digits.size()) {
    case 3:
    case 4:
      // Times 17 repeats a digit: A is 10, and 170 is 0xAA. "#F80" thus becomes 0xFF8800, then
      // 0xFF8800FF once the opaque alpha is added.
      for (char c : digits) rgba = (rgba << 8) | static_cast<std::uint32_t>(HexDigit(c) * 17);
      if (digits.size() == 3) rgba = (rgba << 8) | 0xFF;
      break;
    case 6:
    case 8:
      for (char c : digits) rgba = (rgba << 4) | static_cast<std::uint32_t>(HexDigit(c));
      if (digits.size() == 6) rgba = (rgba << 8) | 0xFF;
      break;
    default:
      return std::nullopt;
  }
  return FromRgba(rgba);
}

std::string ToHtmlStringRGBA(const Color& color) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (float channel : {color.r, color.g, color.b, color.a}) {
    // Clamping keeps the byte within 0 to 255 and both table indexes within 0 to 15. A channel of
    // 0.5 gives 127.5, rounds to 128 and is written "80".
    const int byte = static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  return out;
}

// Rounding loses detail: 1.26, 0, -3 becomes "(1.3, 0.0, -3.0)", so a value read back can differ
// by up to 0.05.
std::string CameraVectorText(const Vec3& v) {
  return fmt::format("({:.1f}, {:.1f}, {:.1f})", v.x, v.y, v.z);
}

}  // namespace ql
