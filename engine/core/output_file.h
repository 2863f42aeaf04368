// Writing the files a user names (traces, screenshots, level maps) and the game's own
// append-only logs, without ever replacing, truncating or blocking on something that is not a
// plain file.
//
// - CheckOutputPath says, before a run starts, why a path cannot take an output: it must be a
//   regular file that may be written, or a new name in an existing folder; never a symbolic
//   link, a folder, a device, a named pipe or a socket, and never a file in a protected folder
//   (the player's profile, whose files the game owns).
// - OpenOutputFile opens without following a final symbolic link and without blocking (a
//   named pipe with no reader would hang the game for ever), and refuses anything that is not a
//   regular file once it is open, so a swap after the check is caught too.
// - ReplaceFile writes the whole contents to a fresh temporary file beside the target
//   (mkstemp: never a name that already exists) and renames it over the target only when the
//   target is missing or a regular file; on any failure the target is left as it was.
//
// Not guaranteed: races with another process that swaps folders between the check and the
// write; the target's own permissions are not copied to the replacement.
// Costs: CheckOutputPath is one or two stats, plus a probe file created and removed when the
// name is new; ReplaceFile adds one extra file and a rename to the write.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace ql {

// Why `path` cannot take an output file, in words that name it, or empty when it can.
// `protectedFolder`, when given, is a folder whose files are never outputs.
std::string CheckOutputPath(const std::filesystem::path& path,
                            const std::filesystem::path& protectedFolder = {});

enum class OutputMode { Truncate, Append };

// The open file, or null with `error` saying why (without the path; callers name it).
std::FILE* OpenOutputFile(const std::filesystem::path& path, OutputMode mode, std::string& error);

// Calls `write` on a temporary file beside `path`, then renames it over `path`. `write`
// returns false on failure (errno, where set, is reported). False with `error` (without the
// path) when anything failed; the target is then untouched.
bool ReplaceFile(const std::filesystem::path& path, const std::function<bool(std::FILE*)>& write,
                 std::string& error);

}  // namespace ql
