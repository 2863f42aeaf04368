// Reading the debug panel's typed texts: whole numbers, decimals and HTML colours. Each
// parser takes the whole text or nothing, so a half-typed value ("-", "1.", "#12") changes
// nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace ql {

// A decimal integer with an optional leading minus; none when it does not fit 64 bits.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text);
// A finite decimal number ("-1.5", "2", ".5").
std::optional<float> ParseDecimal(std::string_view text);
// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hex digits in either case) or one of the common
// colour names ("red", "white", ...). Short forms repeat each digit; a missing alpha is 1.
std::optional<Color> ParseHtmlColor(std::string_view text);
// "RRGGBBAA" in upper-case hex, each channel rounded from 0..1 to 0..255.
std::string ToHtmlStringRGBA(const Color& color);
// The text form the debug keys keep a camera vector in: "(x, y, z)", one decimal each.
std::string CameraVectorText(const Vec3& v);

}  // namespace ql
