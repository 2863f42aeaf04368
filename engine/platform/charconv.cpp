/*
 * Converts between text and floating-point numbers, either through the standard library or through
 * C library functions held to the same rules. For reading, NumberEnd first finds how much of the
 * text is a number, then Parse converts just that part and checks its range; for writing, rising
 * precisions are tried until the text reads back as the same value. The public functions at the
 * end pick one of the two forms at compile time.
 */
#include "engine/platform/charconv.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace ql {

namespace {

// Compares without regard to case by lowering only the text, so `word` must be given in lower
// case. The length check keeps reads inside the range.
bool MatchesWord(const char* at, const char* last, const char* word) {
  const std::size_t n = std::strlen(word);
  if (static_cast<std::size_t>(last - at) < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(at[i])) != word[i]) return false;
  }
  return true;
}

// The end of the longest prefix of [first, last) that std::from_chars would read as a
// decimal number, or `first` when there is none.
const char* NumberEnd(const char* first, const char* last, std::chars_format format) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  // The longer word is tried first; otherwise "infinity" would end after "inf".
  if (MatchesWord(p, last, "infinity")) return p + 8;
  if (MatchesWord(p, last, "inf")) return p + 3;
  if (MatchesWord(p, last, "nan")) return p + 3;
  const char* digits = p;
  while (p != last && std::isdigit(static_cast<unsigned char>(*p))) ++p;
  bool any = p != digits;
  if (p != last && *p == '.') {
    const char* fraction = ++p;
    while (p != last && std::isdigit(static_cast<unsigned char>(*p))) ++p;
    any = any || p != fraction;
  }
  // At least one digit is needed on either side of the point: "5." and ".5" pass, while "-" and
  // "." do not.
  if (!any) return first;
  if (format != std::chars_format::fixed && p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    const char* exponent = q;
    while (q != last && std::isdigit(static_cast<unsigned char>(*q))) ++q;
    // An exponent counts only if it has digits: "2e+" ends after the "2", leaving "e+" unread.
    if (q != exponent) p = q;
  }
  return p;
}

template <class T>
std::from_chars_result Parse(const char* first, const char* last, T& value,
                             std::chars_format format) {
  const char* end = NumberEnd(first, last, format);
  if (end == first) return {first, std::errc::invalid_argument};
  // strtod needs a terminated string and accepts more than from_chars does. Cutting the text first
  // keeps "0x10" at "0", where strtod alone would read 16.
  const std::string text(first, end);
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would be
  // mistaken for a new one.
  errno = 0;
  char* parsedEnd = nullptr;
  const double parsed = std::strtod(text.c_str(), &parsedEnd);
  // For float, a finite double can still overflow or vanish here: 1e39 becomes infinite and 1e-50
  // becomes 0. A literal "inf" is no error, since it was infinite before narrowing.
  const T narrowed = static_cast<T>(parsed);
  // Too large or too small for T: from_chars reports both and leaves the value alone.
  if (errno == ERANGE || (std::isinf(narrowed) && !std::isinf(parsed)) ||
      (narrowed == 0 && parsed != 0)) {
    return {end, std::errc::result_out_of_range};
  }
  value = narrowed;
  return {end, std::errc()};
}

}  // namespace

namespace c_library {

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value,
                                      std::chars_format format) {
  return Parse(first, last, value, format);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value,
                                      std::chars_format format) {
  return Parse(first, last, value, format);
}

std::to_chars_result FloatToChars(char* first, char* last, float value) {
  char buffer[64];
  int length = 0;
  // Nine significant digits are enough to bring back any float, so the last pass succeeds at the
  // latest. 0.1f stops at precision 1 with "0.1", while 16777216 needs 8. NaN equals nothing,
  // hence its own test.
  for (int precision = 1; precision <= 9; ++precision) {
    length = std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(value));
    if (std::strtof(buffer, nullptr) == value || std::isnan(value)) break;
  }
  // As with to_chars, no terminating null is written, and a text that does not fit leaves the
  // output untouched.
  if (length < 0 || length > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, buffer, static_cast<std::size_t>(length));
  return {first + length, std::errc()};
}

}  // namespace c_library

#if defined(__EMSCRIPTEN__)

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value,
                                      std::chars_format format) {
  return c_library::FloatFromChars(first, last, value, format);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value,
                                      std::chars_format format) {
  return c_library::FloatFromChars(first, last, value, format);
}
std::to_chars_result FloatToChars(char* first, char* last, float value) {
  return c_library::FloatToChars(first, last, value);
}

#else

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value,
                                      std::chars_format format) {
  return std::from_chars(first, last, value, format);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value,
                                      std::chars_format format) {
  return std::from_chars(first, last, value, format);
}
// The float overload matters: widened to double, 0.1f would need many more digits to read back.
std::to_chars_result FloatToChars(char* first, char* last, float value) {
  return std::to_chars(first, last, value);
}

#endif

}  // namespace ql
