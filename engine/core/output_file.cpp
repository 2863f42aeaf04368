#include "engine/core/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/json_io.h"

namespace ql {
namespace fs = std::filesystem;

namespace {
std::string Quoted(const fs::path& path) {
  return "\"" + path.string() + "\"";
}

// "it is a named pipe, not a regular file" when something other than a regular file stands at
// the path (a final link is not followed); empty when nothing or a regular file does.
std::string NotRegular(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return {};
  return std::string("it is ") + FileKindName(info.st_mode) + ", not a regular file";
}

bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}
}  // namespace

std::string CheckOutputPath(const fs::path& path, const fs::path& protectedFolder) {
  if (path.empty() || !path.has_filename()) return "no file name";
  std::error_code ec;
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (!protectedFolder.empty() && SameFolder(folder, protectedFolder))
    return Quoted(path) + " is in the profile folder " + Quoted(protectedFolder) +
           ", whose files belong to the game";
  if (fs::exists(fs::symlink_status(path, ec))) {
    if (const std::string why = NotRegular(path); !why.empty())
      return Quoted(path) + " exists: " + why;
    if (::access(path.c_str(), W_OK) != 0) return Quoted(path) + " is not writable";
    return {};
  }
  if (!fs::is_directory(folder, ec)) return "the folder " + Quoted(folder) + " does not exist";
  // Permission bits do not tell (read-only mounts, the super-user): try, and take it back.
  std::string probe = (folder / ".quiverline-probe-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return "the folder " + Quoted(folder) + " is not writable";
  ::close(fd);
  ::unlink(probe.c_str());
  return {};
}

std::FILE* OpenOutputFile(const fs::path& path, OutputMode mode, std::string& error) {
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
                    (mode == OutputMode::Append ? O_APPEND : 0);
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) {
    error = errno == ELOOP   ? "it is a symbolic link"
            : errno == ENXIO ? "it is a named pipe"
                             : std::strerror(errno);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    error = "it is not a regular file";
    return nullptr;
  }
  // Truncate only once it is known to be a plain file, and write blocking from here on.
  if ((mode == OutputMode::Truncate && ::ftruncate(fd, 0) != 0) ||
      ::fcntl(fd, F_SETFL, flags & O_APPEND) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, mode == OutputMode::Append ? "a" : "w");
  if (!file) {
    error = std::strerror(errno);
    ::close(fd);
  }
  return file;
}

bool ReplaceFile(const fs::path& path, const std::function<bool(std::FILE*)>& write,
                 std::string& error) {
  if (error = NotRegular(path); !error.empty()) return false;
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::string temp = (folder / ("." + path.filename().string() + ".part-XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = std::string("cannot make a temporary file beside it: ") + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0644);
  std::FILE* file = ::fdopen(fd, "w");
  if (!file) {
    error = std::strerror(errno);
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  errno = 0;
  const bool written = write(file);
  const int writeErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = writeErrno ? std::strerror(writeErrno) : "the write failed";
    ::unlink(temp.c_str());
    return false;
  }
  // Looked at again just before the rename: what stands there now is what gets replaced.
  if (error = NotRegular(path); !error.empty()) {
    ::unlink(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace ql
