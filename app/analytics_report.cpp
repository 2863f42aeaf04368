/*
 * Turns a log with one JSON record per line into a text summary. One pass sorts the records into
 * two maps, level results and custom events, and collects notes on damaged lines; the maps are
 * then printed in key order, with the notes last. A bad line costs only itself, and the rest still
 * counts.
 */
#include "app/analytics_report.h"

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/json_io.h"

namespace ql {
namespace {
// The log grows by a line per level; a file beyond this is not a log.
constexpr std::size_t kAnalyticsLogLimit = 64u << 20;
// Starts and ends are counted separately, so a level left unfinished shows more starts than wins
// and fails together.
struct LevelCounts {
  int starts = 0, wins = 0, fails = 0;
};
// "Level-12" sorts after "Level-2" by its number.
int LevelNumberOf(const std::string& text) {
  // Reads the number after the last dash; no dash, no digits there or a value too big for int all
  // give 0.
  const std::size_t dash = text.rfind('-');
  try {
    return dash == std::string::npos ? 0 : std::stoi(text.substr(dash + 1));
  } catch (...) {
    return 0;
  }
}
}  // namespace

std::string AnalyticsReport(const std::filesystem::path& log) {
  // The number leads the key for sorting, and the full name keeps "Level-2" and "Bonus-2" apart.
  std::map<std::pair<int, std::string>, LevelCounts> levels;
  std::map<std::string, int> rewarded;
  std::ostringstream problems;
  int skipped = 0;
  std::string text, error;
  const FileReadError read = ReadRegularFile(log, kAnalyticsLogLimit, text, error);
  if (read != FileReadError::None && read != FileReadError::Missing) {
    problems << "  " << log.string() << ": " << error << "\n";
    // Notes are printed only when this count is above zero, so an unreadable file must raise it
    // too.
    ++skipped;
  }
  std::istringstream in(text);
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before blank lines are dropped, so reported numbers match the file.
    ++lineNumber;
    if (line.empty()) continue;
    nlohmann::json record;
    std::string why;
    // Every member is read by type: a line of the wrong shape is skipped, never thrown over.
    std::optional<std::string> event;
    if (ParseJsonText(line, record, why)) event = StringMember(record, "event");
    const std::optional<std::string> level = StringMember(record, "level");
    const std::optional<std::string> name = StringMember(record, "name");
    const bool levelEvent = event == "level_start" || event == "level_end";
    // A record with some other event name passes this check but adds to neither map.
    if (!event || (levelEvent && !level) || (event == "custom" && !name)) {
      problems << "  line " << lineNumber << " of " << log.string()
               << " is not an analytics record\n";
      ++skipped;
      continue;
    }
    if (levelEvent) {
      LevelCounts& counts = levels[{LevelNumberOf(*level), *level}];
      // An end record without a true "complete" member counts as a fail.
      if (event == "level_start")
        ++counts.starts;
      else if (BoolMember(record, "complete").value_or(false))
        ++counts.wins;
      else
        ++counts.fails;
    } else if (event == "custom") {
      ++rewarded[*name];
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
  if (skipped > 0) out << "Skipped " << skipped << " damaged line(s):\n" << problems.str();
  return out.str();
}

}  // namespace ql
