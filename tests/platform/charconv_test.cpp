// The web's floating-point text conversions must read and write what the standard library
// does: preferences, tap scripts and debug commands pass through them there.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/platform/charconv.h"

namespace ql {
namespace {

// The format decides how much of a text counts: "1e5" is 100000 in general form, but in fixed form
// only the 1 is read and "e5" is left over.
struct Case {
  std::string text;
  std::chars_format format;
};

// Runs both readers over the same characters and takes the standard library's answer as the
// expected one, so no results are written out by hand.
TEST(CLibraryFloatText, ReadsWhatTheStandardLibraryReads) {
  const std::vector<Case> cases = {
      {"1", std::chars_format::general},      {"-2.5", std::chars_format::general},
      {".5", std::chars_format::general},     {"5.", std::chars_format::general},
      {"1e5", std::chars_format::general},    {"1e5", std::chars_format::fixed},
      {"1.5e", std::chars_format::general},   {"1.5e+", std::chars_format::general},
      {"2E-3", std::chars_format::general},   {"+1", std::chars_format::general},
      {" 1", std::chars_format::general},     {"0x10", std::chars_format::general},
      {"inf", std::chars_format::general},    {"-Infinity", std::chars_format::general},
      {"nan", std::chars_format::general},    {"infx", std::chars_format::general},
      {"1e40", std::chars_format::general},   {"1e-50", std::chars_format::general},
      {"abc", std::chars_format::general},    {"", std::chars_format::general},
      {"-", std::chars_format::general},      {".", std::chars_format::general},
      {"3.25,4", std::chars_format::general}, {"0.1", std::chars_format::fixed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    const char* first = c.text.data();
    const char* last = first + c.text.size();
    // No case reads as -7, so a reader that reports success without storing a value shows up in
    // the comparison below.
    float expected = -7, got = -7;
    const auto want = std::from_chars(first, last, expected, c.format);
    const auto have = c_library::FloatFromChars(first, last, got, c.format);
    EXPECT_EQ(have.ec, want.ec);
    // Where reading stopped matters too: "3.25,4" must end after four characters, at the comma,
    // and "1.5e" after three, since an exponent without digits isn't part of the number.
    EXPECT_EQ(have.ptr - first, want.ptr - first);
    // Values are compared only on success; for "abc" or "1e40", which is beyond float's range, the
    // error code and stopping point are the whole result.
    if (want.ec == std::errc()) {
      // NaN is unequal even to itself, so EXPECT_EQ would fail on a correct read.
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got));
      } else {
        EXPECT_EQ(got, expected);
      }
    }
  }
}

TEST(CLibraryFloatText, WritesTextThatReadsBackTheSameFloat) {
  const std::vector<float> values = {0.0f,   -0.0f,  1.0f,  0.1f,   -2.5f,  1e-7f,
                                     3e38f,  1e20f,  100000.0f, 16777217.0f,
                                     std::numeric_limits<float>::min(),
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::infinity()};
  for (float value : values) {
    SCOPED_TRACE(value);
    std::array<char, 64> buffer{};
    const auto written = c_library::FloatToChars(buffer.data(), buffer.data() + buffer.size(), value);
    ASSERT_EQ(written.ec, std::errc());
    float back = 0;
    // Reading back with the standard library keeps a mistake in the writer from being hidden by a
    // matching one in the reader.
    std::from_chars(buffer.data(), written.ptr, back);
    EXPECT_EQ(back, value);
    // -0.0f == 0.0f holds, so only the sign bit shows a lost minus.
    EXPECT_EQ(std::signbit(back), std::signbit(value));
    // The shortest form: no longer than the standard library's.
    std::array<char, 64> standard{};
    const auto shortest = std::to_chars(standard.data(), standard.data() + standard.size(), value);
    // Up to four extra characters are accepted: where the standard library writes 0.1 in three,
    // seven still pass.
    EXPECT_LE(written.ptr - buffer.data(), (shortest.ptr - standard.data()) + 4);
  }
  // Two characters can't hold 0.125, so the writer must report the lack of room.
  std::array<char, 2> tiny{};
  EXPECT_EQ(c_library::FloatToChars(tiny.data(), tiny.data() + tiny.size(), 0.125f).ec,
            std::errc::value_too_large);
}

}  // namespace
}  // namespace ql
