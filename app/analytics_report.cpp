#include "app/analytics_report.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace ql {
namespace {
struct LevelCounts {
  int starts = 0, wins = 0, fails = 0;
};
// "Level-12" sorts after "Level-2" by its number.
int LevelNumberOf(const std::string& text) {
  const std::size_t dash = text.rfind('-');
  try {
    return dash == std::string::npos ? 0 : std::stoi(text.substr(dash + 1));
  } catch (...) {
    return 0;
  }
}
}  // namespace

std::string AnalyticsReport(const std::filesystem::path& log) {
  std::map<std::pair<int, std::string>, LevelCounts> levels;
  std::map<std::string, int> rewarded;
  std::ostringstream problems;
  std::ifstream in(log);
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    if (line.empty()) continue;
    nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    if (record.is_discarded() || !record.is_object() || !record.contains("event")) {
      problems << "  line " << lineNumber << " of " << log.string()
               << " is not an analytics record\n";
      continue;
    }
    const std::string event = record.value("event", "");
    if (event == "level_start" || event == "level_end") {
      const std::string level = record.value("level", "?");
      LevelCounts& counts = levels[{LevelNumberOf(level), level}];
      if (event == "level_start")
        ++counts.starts;
      else if (record.value("complete", false))
        ++counts.wins;
      else
        ++counts.fails;
    } else if (event == "custom") {
      ++rewarded[record.value("name", "?")];
    }
  }
  std::ostringstream out;
  out << "Levels (starts / wins / fails):\n";
  if (levels.empty()) out << "  none\n";
  for (const auto& [key, c] : levels) {
    out << "  " << key.second << ": " << c.starts << " / " << c.wins << " / " << c.fails << "\n";
  }
  out << "Rewarded videos watched, by use case:\n";
  if (rewarded.empty()) out << "  none\n";
  for (const auto& [usecase, count] : rewarded) out << "  " << usecase << ": " << count << "\n";
  if (!problems.str().empty()) out << "Skipped:\n" << problems.str();
  return out.str();
}

}  // namespace ql
