// The program: finds the data, checks it, opens the preferences, builds the world and runs
// it with the headless or the windowed driver.
#pragma once

#include <filesystem>
#include <string>

#include "app/options.h"

namespace ql {

// The data folder: the option if given, else beside the installed program
// (<prefix>/share/quiverline/data), else the source tree this program was built from.
std::filesystem::path FindDataDir(const std::string& option);

int RunProgram(const ProgramOptions& options);

}  // namespace ql
