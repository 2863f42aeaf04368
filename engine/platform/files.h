// File operations whose form differs between the desktop and the browser's file system.
#pragma once

#include <filesystem>

namespace ql::platform {

// Renames `from` to `to` only if `to` does not exist yet, so that no kept file is replaced.
// Returns 0 or an errno (EEXIST when `to` is taken).
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes a folder's entries (a rename into it) to lasting storage. Returns false with an
// errno in `error` when that failed.
bool SyncFolder(const std::filesystem::path& dir, int& error);

}  // namespace ql::platform
