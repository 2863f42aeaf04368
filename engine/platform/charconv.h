// Floating-point text conversions with std::from_chars / std::to_chars semantics. The web
// toolchain's standard library (libc++ 13) has them only for integers; there they are
// built on the C library, keeping the standard's rules (no leading space or plus, no hex
// unless asked, "C" locale, the shortest text that reads back as the same value).
#pragma once

#include <charconv>

namespace ql {

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value,
                                      std::chars_format format = std::chars_format::general);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value,
                                      std::chars_format format = std::chars_format::general);
// The shortest text that reads back as `value`.
std::to_chars_result FloatToChars(char* first, char* last, float value);

// The forms built on the C library, which the web uses; compiled everywhere so that the
// desktop's tests hold them to the standard library's results.
namespace c_library {
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value,
                                      std::chars_format format = std::chars_format::general);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value,
                                      std::chars_format format = std::chars_format::general);
std::to_chars_result FloatToChars(char* first, char* last, float value);
}  // namespace c_library

}  // namespace ql
