// The program: finds the data, checks it, opens the preferences, builds the world and runs
// it with the headless or the windowed driver.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/options.h"

namespace ql {

// The data folder: the option if given, else beside the installed program
// (<prefix>/share/quiverline/data), else the source tree this program was built from.
std::filesystem::path FindDataDir(const std::string& option);

int RunProgram(const ProgramOptions& options);

class PreferencesStore;
// Where --msaa is kept: the anti-aliasing samples of every later run until changed.
inline constexpr const char* kMsaaPreference = "display.msaa";
// The stored anti-aliasing samples (0, 2 or 4); none when nothing usable is stored (a stored
// value out of those gets one warning and counts as none).
std::optional<int> StoredMsaa(const PreferencesStore& prefs);

}  // namespace ql
