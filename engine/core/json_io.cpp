/*
 * Reads whole files into strings under a size limit, parses JSON text and looks up typed members,
 * reporting trouble through return values and messages. A caller usually passes the bytes from
 * ReadRegularFile to ParseJsonText, then queries the resulting value with the member accessors,
 * which all go through Member. IsValidUtf8 stands apart and checks raw bytes without parsing. The
 * functions share no state, so they depend on each other only through what the caller passes
 * along.
 */
#include "engine/core/json_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <system_error>

namespace ql {

namespace {
std::string ErrnoText(int error) {
  return std::generic_category().message(error);
}

}  // namespace

const char* FileKindName(unsigned mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

namespace {

// Drops nlohmann's "[json.exception.parse_error.101] " prefix.
std::string WithoutLibraryPrefix(std::string what) {
  // The search stops at the first "] ", so later brackets in the message survive; text without a
  // leading "[" is returned unchanged.
  if (const auto end = what.find("] "); what.starts_with("[") && end != std::string::npos)
    what.erase(0, end + 2);
  return what;
}
}  // namespace

FileReadError ReadRegularFile(const std::filesystem::path& path, std::size_t limit,
                              std::string& out, std::string& error) {
  out.clear();
  // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // Saved at once, because later calls may overwrite errno.
    const int e = errno;
    error = e == ENOENT ? "the file does not exist" : "it cannot be opened (" + ErrnoText(e) + ")";
    return e == ENOENT ? FileReadError::Missing : FileReadError::Unreadable;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = "it cannot be examined (" + ErrnoText(errno) + ")";
    ::close(fd);
    return FileReadError::Unreadable;
  }
  // The check uses the open descriptor, so it describes the very file that will be read even if
  // the path is replaced meanwhile. Links were already followed by open.
  if (!S_ISREG(info.st_mode)) {
    error = std::string("it is ") + FileKindName(info.st_mode) + ", not a regular file";
    ::close(fd);
    return FileReadError::NotRegular;
  }
  // Closes the descriptor, so a caller must return its result at once and not touch fd again.
  const auto tooLarge = [&] {
    error = "it is larger than the limit of " + std::to_string(limit) + " bytes";
    ::close(fd);
    out.clear();
    return FileReadError::TooLarge;
  };
  // A file of exactly `limit` bytes is accepted.
  if (static_cast<std::uintmax_t>(info.st_size) > limit) return tooLarge();
  out.reserve(static_cast<std::size_t>(info.st_size));
  std::array<char, 16384> buffer;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      // A signal interrupted the read before any data arrived; try again.
      if (errno == EINTR) continue;
      error = "it cannot be read (" + ErrnoText(errno) + ")";
      ::close(fd);
      out.clear();
      return FileReadError::Unreadable;
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (out.size() + static_cast<std::size_t>(n) > limit) return tooLarge();
    out.append(buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  return FileReadError::None;
}

bool ParseJsonText(std::string_view text, Json& out, std::string& error, int* line) {
  if (line) *line = 0;
  try {
    out = Json::parse(text.begin(), text.end());
    return true;
  } catch (const Json::parse_error& e) {
    // The parser's byte position counts from 1 and can lie one past the text when input ends
    // early, hence the clamp. For "{\n  x}" the fault is at byte 5, one newline precedes it, and
    // the line is 2.
    const std::size_t upTo = std::min<std::size_t>(e.byte, text.size());
    const int at = 1 + static_cast<int>(
                           std::count(text.begin(), text.begin() + static_cast<long>(upTo), '\n'));
    if (line) {
      *line = at;
      error = "malformed JSON: " + WithoutLibraryPrefix(e.what());
    } else {
      error =
          "malformed JSON at line " + std::to_string(at) + ": " + WithoutLibraryPrefix(e.what());
    }
  } catch (const std::exception& e) {
    // out_of_range (numbers beyond a double) carries no position.
    error = "malformed JSON: " + WithoutLibraryPrefix(e.what());
  }
  // On failure the caller's earlier value is replaced by null.
  out = Json();
  return false;
}

bool IsValidUtf8(std::string_view text) {
  // Smallest code point allowed for each sequence length, indexed by length. C0 AF decodes to
  // 0x2F, below 0x80, so it is refused as overlong.
  static constexpr std::array<std::uint32_t, 5> kMinimum = {0, 0, 0x80, 0x800, 0x10000};
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07;
    } else {
      // A stray continuation byte (80 to BF) or a lead of F8 and above.
      return false;
    }
    // The sequence is cut off by the end of the text; this also keeps the loop below in bounds.
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      code = (code << 6) | (next & 0x3F);
    }
    if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

// The pointer refers into `object`, so it is valid only while that value lives and the member
// stays in place.
const Json* Member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> StringMember(const Json& object, std::string_view key) {
  const Json* value = Member(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get_ref<const std::string&>();
}

// A number written as 1.0 is stored as floating point and gives nothing.
std::optional<std::int64_t> IntMember(const Json& object, std::string_view key) {
  const Json* value = Member(object, key);
  if (!value || !value->is_number_integer()) return std::nullopt;
  // Parsed non-negative integers are stored unsigned, so 9223372036854775808 must be refused here
  // before the cast would turn it negative.
  if (value->is_number_unsigned()) {
    const auto u = value->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  return value->get<std::int64_t>();
}

// Integers are accepted too; beyond 2^53 they may be rounded.
std::optional<double> NumberMember(const Json& object, std::string_view key) {
  const Json* value = Member(object, key);
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

std::optional<bool> BoolMember(const Json& object, std::string_view key) {
  const Json* value = Member(object, key);
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

}  // namespace ql
