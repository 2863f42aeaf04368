/*
 * Level-number looping, cohort names and vector text conversion.
 */
#include "game/runtime/constants.h"

#include <charconv>
#include <cstdlib>

#include "engine/core/log.h"

namespace ql {

const char* CoHortName(GameConstants::CoHorts cohort) {
  return EnumName(cohort);
}

int GameConstants::GetResolvedLevelNumber(int n, int max, int loopFrom) {
  if (max <= 0) return n;
  // With no room for a loop, all levels repeat: with max 10, level 11 becomes 1.
  if (loopFrom >= max) {
    if (n <= max) return n;
    Log::Warning("Level loop start {} is not below the level count {}; wrapping instead", loopFrom,
                 max);
    return (n - 1) % max + 1;
  }
  // The loop: the same result as repeated subtraction, without the iterations.
  if (n > max) {
    // With max 10 and loopFrom 4 the span is 6: level 11 gives 5, 16 gives 10, and 17 gives 5
    // again.
    const int span = max - loopFrom;
    n = loopFrom + (n - max - 1) % span + 1;
  }
  return n;
}

Vec3 GameConstants::StringToVector(std::string_view text) {
  std::string_view s = text;
  // The brackets are optional, but only a matching pair is removed.
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') s = s.substr(1, s.size() - 2);
  float values[3] = {0, 0, 0};
  int count = 0;
  bool ok = true;
  while (ok && count < 3) {
    const std::size_t comma = s.find(',');
    std::string piece(s.substr(0, comma));
    char* end = nullptr;
    values[count] = std::strtof(piece.c_str(), &end);
    // Blanks around a number are allowed; anything else is not.
    while (end && (*end == ' ' || *end == '\t')) ++end;
    // Rejects pieces with no number, such as the middle of "1,,3", and trailing text such as "2x".
    ok = end != piece.c_str() && end && *end == '\0' &&
         piece.find_first_not_of(" \t") != std::string::npos;
    ++count;
    if (comma == std::string_view::npos) break;
    s = s.substr(comma + 1);
  }
  // Bad input gives a zero vector, which callers cannot tell from a real "(0, 0, 0)".
  if (!ok || count < 3) {
    Log::Warning("Cannot read a vector from \"{}\"", std::string(text));
    return Vec3(0);
  }
  return {values[0], values[1], values[2]};
}

std::string GameConstants::VectorToString(const Vec3& v) {
  // Two decimals are kept, so 1.234 reads back as 1.23.
  return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
}

}  // namespace ql
