#include "engine/platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace ql::platform {

#if defined(__EMSCRIPTEN__)

// The browser's file system has neither renameat2 nor hard links, and one page is the only
// writer of its profile: a check before the rename is enough there.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  struct stat taken {};
  if (::lstat(to.c_str(), &taken) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Folders are in memory there; PersistStorage writes them through.
bool SyncFolder(const std::filesystem::path&, int& error) {
  error = 0;
  return true;
}

#else

int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // The file system lacks RENAME_NOREPLACE; link() also refuses to replace.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  if (::unlink(from.c_str()) != 0) return errno;
  return 0;
}

bool SyncFolder(const std::filesystem::path& dir, int& error) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  const bool ok = ::fsync(fd) == 0;
  error = ok ? 0 : errno;
  ::close(fd);
  return ok;
}

#endif

}  // namespace ql::platform
