/*
 * Turns lines of numbers into a time-sorted tap list and plays it into the input service as downs,
 * moves and ups. Load hands a file's text to Parse, which gives up at the first bad line. Feed,
 * run with the current time, takes each tap from Waiting through Down to Done; sorting lets it
 * stop at the first tap not yet due.
 */
#include "engine/input/tap_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/json_io.h"
#include "engine/input/input_service.h"
#include "engine/platform/charconv.h"

namespace ql {
namespace {

// Frame times are sums of float deltas; a tap written at 1.0 s must not slip a frame
// because sixty steps of 1/60 s add up to 0.9999999.
constexpr double kTimeSlack = 1e-6;

// The whole token must be one finite number: "1.5x" leaves ptr short of end, and "inf" fails
// isfinite. std::from_chars takes no leading plus, so it is skipped first.
bool ParseNumber(std::string_view token, double& out) {
  const char* begin = token.data();
  const char* end = begin + token.size();
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = FloatFromChars(begin, end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

// A run of separators counts as one, so "1, 2" gives two fields and none is empty. The views point
// into the text behind line and must not outlive it.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

}  // namespace

// phases_ is sized from taps_, not from the moved-from argument, which relies on taps_ being
// declared first. Every phase starts as Waiting, so sorting taps_ afterwards cannot mismatch them.
TapScript::TapScript(std::vector<Tap> taps)
    : taps_(std::move(taps)), phases_(taps_.size(), Phase::Waiting) {
  std::stable_sort(taps_.begin(), taps_.end(),
                   [](const Tap& a, const Tap& b) { return a.time < b.time; });
}

std::optional<TapScript> TapScript::Parse(std::string_view text, std::string_view sourceName,
                                          std::string& error) {
  static constexpr const char* kNames[] = {"time", "x", "y", "hold time", "end x", "end y"};
  std::vector<Tap> taps;
  int lineNumber = 0;
  std::size_t pos = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;  // a byte-order mark some editors write
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto fields = SplitFields(line);
    if (fields.empty()) continue;

    auto fail = [&](const std::string& what) {
      error = std::string(sourceName) + ":" + std::to_string(lineNumber) + ": " + what;
      return std::nullopt;
    };
    // Five fields would be an end x without its end y.
    if (fields.size() < 3 || fields.size() == 5 || fields.size() > 6) {
      return fail("expected \"time x y [hold]\", found " + std::to_string(fields.size()) +
                  " field" + (fields.size() == 1 ? "" : "s"));
    }
    double values[6] = {0, 0, 0, kDefaultHold, 0, 0};
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (!ParseNumber(fields[f], values[f])) {
        return fail(std::string("the ") + kNames[f] + " \"" + std::string(fields[f]) +
                    "\" is not a number");
      }
    }
    if (values[0] < 0) return fail("the time " + std::string(fields[0]) + " is negative");
    // With three fields values[3] is still the default, so this cannot fail and read a missing
    // fields[3].
    if (values[3] < 0) return fail("the hold time " + std::string(fields[3]) + " is negative");
    Tap tap{values[0], Vec2(static_cast<float>(values[1]), static_cast<float>(values[2])),
            values[3]};
    if (fields.size() == 6)
      tap.swipeTo = Vec2(static_cast<float>(values[4]), static_cast<float>(values[5]));
    taps.push_back(tap);
  }
  error.clear();
  return TapScript(std::move(taps));
}

std::optional<TapScript> TapScript::Load(const std::filesystem::path& file, std::string& error) {
  std::string text, why;
  if (ReadRegularFile(file, kSmallFileLimit, text, why) != FileReadError::None) {
    error = file.string() + ": cannot open the taps file: " + why;
    return std::nullopt;
  }
  return Parse(text, file.string(), error);
}

void TapScript::Feed(InputService& input, double now) {
  const double due = now + kTimeSlack;
  for (std::size_t i = firstOpen_; i < taps_.size(); ++i) {
    const Tap& tap = taps_[i];
    // The index after sorting names the contact, so overlapping taps stay apart and one tap's
    // down, moves and up match.
    const auto contact = static_cast<std::int64_t>(i);
    if (phases_[i] == Phase::Waiting) {
      if (tap.time > due) break;  // sorted: every later tap waits too
      input.InjectDown(InputSource::Script, contact, tap.position);
      phases_[i] = Phase::Down;
    }
    // Due in the same frame as the down, the up is held back a frame by the service.
    if (phases_[i] == Phase::Down && tap.time + tap.hold <= due) {
      input.InjectUp(InputSource::Script, contact, tap.swipeTo.value_or(tap.position));
      phases_[i] = Phase::Done;
      ++finished_;
    } else if (phases_[i] == Phase::Down && tap.swipeTo && tap.hold > 0) {
      // The slack can start a tap slightly before its time, so the clamp keeps the move from
      // falling behind the start point. For a swipe from x 100 to 300 at time 2 with hold 0.5, now
      // = 2.125 gives t = 0.25 and x = 150.
      const double t = std::clamp((now - tap.time) / tap.hold, 0.0, 1.0);
      input.InjectMove(InputSource::Script, contact,
                       tap.position + (*tap.swipeTo - tap.position) * static_cast<float>(t));
    }
  }
  while (firstOpen_ < taps_.size() && phases_[firstOpen_] == Phase::Done) ++firstOpen_;
}

}  // namespace ql
