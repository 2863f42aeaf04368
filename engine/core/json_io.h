// Reading outside files and JSON text without letting anything escape as an exception.
//
// Everything the game reads from disk (data files, the preferences file, tap scripts, the
// analytics log, the forced cohort) goes through here, so that a bad file is always a
// message and never an abort:
// - ReadRegularFile opens without blocking, refuses anything that is not a regular file
//   (a named pipe would block for ever, a device such as /dev/zero never ends) and refuses
//   files larger than the caller's limit before reading them.
// - ParseJsonText turns every parse failure, including numbers too big for a double, into
//   a message that names the line.
// - The member accessors read one member of an object as the wanted type or give nothing;
//   they never throw, whatever the document holds.
// Cost: one open, one fstat and one read of the whole file; parsing is nlohmann's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/fields.h"

namespace ql {

// Limits for the files the game reads; generous for what they hold, small enough that a
// wrong file is refused at once.
inline constexpr std::size_t kDataFileLimit = 8u << 20;
inline constexpr std::size_t kSmallFileLimit = 1u << 20;

enum class FileReadError { None, Missing, NotRegular, TooLarge, Unreadable };

// Reads a whole regular file of at most `limit` bytes into `out`. On failure `error` says why
// in words (without the path; callers name the file).
FileReadError ReadRegularFile(const std::filesystem::path& path, std::size_t limit,
                              std::string& out, std::string& error);

// What a file that is not a regular one is, for messages: "a folder", "a named pipe", "a
// device", "a socket", "a symbolic link" (from lstat), from its st_mode.
const char* FileKindName(unsigned mode);

// Parses JSON text; on failure returns false with a message such as
// "malformed JSON at line 3: syntax error ..." or, when `line` is given, the message without
// the line ("malformed JSON: ...") and the line there (0 when the fault has no position, as
// for numbers too big for a double).
bool ParseJsonText(std::string_view text, Json& out, std::string& error, int* line = nullptr);

// Whether the bytes are valid UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF),
// the only text a JSON document can hold.
bool IsValidUtf8(std::string_view text);

// One member of a JSON object as a given type: empty when the value is not an object, the
// member is missing or it holds another type. Integers must fit the 64-bit signed range.
const Json* Member(const Json& object, std::string_view key);
std::optional<std::string> StringMember(const Json& object, std::string_view key);
std::optional<std::int64_t> IntMember(const Json& object, std::string_view key);
std::optional<double> NumberMember(const Json& object, std::string_view key);
std::optional<bool> BoolMember(const Json& object, std::string_view key);

}  // namespace ql
