// Summarises the analytics log of a profile: level starts, wins and fails per level, and
// rewarded videos per use case.
#pragma once

#include <filesystem>
#include <string>

namespace ql {

// The report as text; a missing log gives an empty report, a malformed line is named.
std::string AnalyticsReport(const std::filesystem::path& log);

}  // namespace ql
