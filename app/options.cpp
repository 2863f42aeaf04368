/*
 * Turns the command line into ProgramOptions and refuses malformed or contradictory input before
 * anything runs. While the library parses, validators see each value as text: the whole-number one
 * also rewrites it into plain decimal, the others only accept or reject. Rules that involve
 * several options, all about --levels, are checked after the parse and throw the same family of
 * exceptions, so one handler prints every error. The caller gets an exit code when it should stop,
 * or nothing when the run may go on.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/json_io.h"
#include "game/runtime/constants.h"

namespace ql {
namespace {
// Numbers are read as a person writes them: decimal digits only. CLI11 on its own reads
// "010" as octal and "0x10" as hexadecimal, wraps "-1" into an unsigned option, and quotes
// the whole of a huge value in its range message. Leading zeros are dropped here, so the
// conversion that follows can only see plain decimal.
std::string Shown(const std::string& text) {
  // Keeps error messages short: a longer value is cut to its first 24 characters and three dots.
  constexpr std::size_t kShown = 24;
  return "\"" + (text.size() > kShown ? text.substr(0, kShown) + "..." : text) + "\"";
}

// Attach this with transform(), not check(): the lambda rewrites the text, and check() would
// discard the rewritten form, leaving "010" to be read as octal. As with any CLI11 validator, an
// empty result means accepted and any other text is the error message. The captures are by value
// because the lambda outlives this call.
CLI::Validator WholeNumber(std::int64_t min, std::int64_t max) {
  const std::string range = "a whole number from " + std::to_string(min) + " to " +
                            std::to_string(max);
  return CLI::Validator(
      [=](std::string& text) {
        // Only a minus sign is taken off; a leading plus stays in the digits and is refused.
        const bool negative = !text.empty() && text[0] == '-';
        std::string digits = text.substr(negative ? 1 : 0);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
          return "expected " + range + ", found " + Shown(text);
        // Stops one short of the end so that a zero survives: "007" becomes "7" and "000" becomes
        // "0".
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        // More digits than any limit here has means out of range, without converting.
        const bool fits = digits.size() <= 18;
        // Eighteen digits always fit in 64 bits, so the conversion cannot overflow. Longer input
        // gets a placeholder 0 that is never used, because the test below looks at fits first.
        const std::int64_t value = fits ? std::stoll(digits) * (negative ? -1 : 1) : 0;
        if (!fits || value < min || value > max)
          return "expected " + range + ", found " + Shown(text);
        // The sign is put back only for a nonzero value, so "-0" comes out as "0".
        text = (negative && value != 0 ? "-" : "") + digits;
        return std::string();
      },
      range);
}

// Works with check(), as it leaves the text alone. It walks the characters first to fix the
// accepted notation, and only then converts and compares with the limits, both of which are
// allowed values.
CLI::Validator DecimalNumber(double min, double max) {
  // Trims the six decimals that to_string writes: 0.001000 becomes 0.001, and 100000.000000
  // becomes 100000. The decimal point stops the trimming before it reaches zeros of the whole
  // part.
  auto number = [](double v) {
    std::string t = std::to_string(v);
    t.erase(t.find_last_not_of('0') + 1);
    if (t.back() == '.') t.pop_back();
    return t;
  };
  const std::string range = "a number from " + number(min) + " to " + number(max);
  return CLI::Validator(
      [=](std::string& text) {
        // [sign] digits [. digits] [e [sign] digits]: no hexadecimal, no "inf" or "nan".
        std::size_t i = 0, n = text.size();
        // Moves the shared position i past a run of digits and returns how many there were, so
        // zero means that none stood there.
        auto digits = [&] {
          const std::size_t from = i;
          while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
          return i - from;
        };
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        // Digits on both sides of the point are counted together, so "5." and ".5" pass while "."
        // alone does not.
        std::size_t mantissa = digits();
        if (i < n && text[i] == '.') {
          ++i;
          mantissa += digits();
        }
        bool ok = mantissa > 0;
        // Once an e is seen an exponent must follow: "1e3" passes, "1e" and "1e+" do not.
        if (ok && i < n && (text[i] == 'e' || text[i] == 'E')) {
          ++i;
          if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
          ok = digits() > 0;
        }
        double value = 0;
        // The order matters: i == n refuses trailing characters such as the x in "5x" before any
        // conversion. The finite and range tests then catch what the notation allows but the
        // option cannot take, such as 1e999.
        ok = ok && i == n && CLI::detail::lexical_cast(text, value) && std::isfinite(value) &&
             value >= min && value <= max;
        return ok ? std::string() : "expected " + range + ", found " + Shown(text);
      },
      range);
}

// Limits a run can reach: a day and more of play, far past any level.
constexpr std::int64_t kMaxFrames = 10'000'000;
// About 27.8 hours.
constexpr double kMaxSeconds = 100'000;
constexpr double kMaxSpeed = 10'000;
// Eighteen nines, the largest value that the digit limit in WholeNumber lets through; a higher
// maximum here would have no effect without changing that limit too.
constexpr std::int64_t kMaxSeed = 999'999'999'999'999'999;

// Names and texts end up in JSON (traces, the analytics log, the preferences).
const CLI::Validator kUtf8(
    [](std::string& text) {
      return IsValidUtf8(text) ? std::string() : std::string("is not valid UTF-8 text");
    },
    "TEXT");
}  // namespace

// Splits at the first dash, so "3-12" gives 3 and 12, and "5-5" is a range of one level. "-5" and
// "5-" lack a side, and in "1-2-3" the second part still holds a dash, so all three give nothing.
std::optional<std::pair<int, int>> ParseLevelRange(const std::string& text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 >= text.size()) return std::nullopt;
  auto number = [](const std::string& digits) -> std::optional<int> {
    // Seven digits at most keep stoi within int, so it cannot throw here.
    if (digits.empty() || digits.size() > 7 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    return std::stoi(digits);
  };
  const auto a = number(text.substr(0, dash));
  const auto b = number(text.substr(dash + 1));
  if (!a || !b || *a < 1 || *a > *b) return std::nullopt;
  return std::pair{*a, *b};
}

// Returns nothing when the run may go on, otherwise the code to exit with. Fields of o whose
// option is absent keep the value they came with.
std::optional<int> ParseOptions(int argc, char** argv, ProgramOptions& o) {
  CLI::App app{"Quiverline: run the path, tap to shoot, free the hostages."};
  app.failure_message(CLI::FailureMessage::help);
  app.add_flag("--headless", o.headless, "Run without a window, GPU or sound device");
  app.add_option("--frames", o.frames, "Stop after N frames")->transform(WholeNumber(1, kMaxFrames));
  app.add_option("--seconds", o.seconds,
                 "Stop after T seconds (headless: of simulated real time; in the window with "
                 "--taps: of the game's clock, which the taps follow)")
      ->check(DecimalNumber(0.001, kMaxSeconds));
  app.add_option("--speed", o.speed,
                 "Headless: run X times faster than real time; 0 = as fast as possible")
      ->check(DecimalNumber(0, kMaxSpeed));
  app.add_option("--profile", o.profileDir,
                 "Folder of the preferences file (default: the XDG data folder)");
  app.add_option("--data", o.dataDir,
                 "Folder of the game's data (default: found beside the program)")
      ->check(CLI::ExistingDirectory);
  app.add_option("--trace", o.tracePath, "Write a JSON-lines trace of the run to FILE");
  app.add_flag("--validate-data", o.validateData,
               "Check every data file, list the problems and exit");
  app.add_flag("--dump-level", o.dumpLevel,
               "Build the level (see --level, --cohort) and print it as JSON, without playing");
  // Stays a plain path here, because whether it names a file or a folder depends on --levels.
  app.add_option("--level-map", o.levelMap,
                 "Draw the built level from above: FILE.png for --level N, or a folder for "
                 "--levels A-B (one picture per level and a contact sheet)");
  // Taken as text and parsed after app.parse, since the library holds only a reference to this
  // variable and fills it there.
  std::string levels;
  app.add_option("--levels", levels,
                 "A range of level numbers for --level-map or --check-levels: A-B");
  app.add_flag("--check-levels", o.checkLevels,
               "Build the level (or --levels A-B) and list what a player would see wrong in it");
  app.add_option("--level", o.level,
                 "Play this level number (stored as the player's current level)")
      ->transform(WholeNumber(1, GameConstants::MaxLevelNumber));
  app.add_flag("--autoplay", o.autoplay, "Let the built-in player tap (headless automated play)");
  app.add_option(
         "--autoplay-skill", o.autoplaySkill,
         "How well the built-in player plays: 0 (slow, sloppy) to 1 (quick, exact; default)")
      ->check(DecimalNumber(0, 1));
  app.add_option("--seed", o.seed, "Seed of the built-in player's choices (default 1)")
      ->transform(WholeNumber(0, kMaxSeed));
  app.add_option("--lang", o.lang,
                 "Language of the texts (English, Chinese...; default: the system locale)")
      ->check(kUtf8);
  app.add_option("--taps", o.tapsPath,
                 "Scripted taps, one per line: seconds x y [hold], in seconds of the game's clock");
  app.add_option("--screenshot", o.screenshots,
                 "Write a PNG of what the player sees: FILE[@seconds] (repeatable)");
  // The transform runs before the check, so "02" is already "2" when it is compared with the set.
  // The range alone would let 1 and 3 through; the set refuses them.
  app.add_option("--msaa", o.msaa,
                 "Anti-aliasing samples: 0 (off), 2 or 4, kept for later runs (default: 4 on "
                 "a GPU, off on a software rasteriser)")
      ->transform(WholeNumber(0, 4))
      ->check(CLI::IsMember({0, 2, 4}));
  app.add_flag("--fps", o.fps,
               "At exit of a windowed run, print its frames a second and its slowest frames");
  app.add_flag("--report", o.report, "Summarise the analytics log of the profile and exit");
  app.add_option("--cohort", o.cohort,
                 "The player's cohort, as the publisher's services would hand it out")
      ->check(kUtf8);
  app.add_flag("--no-ads", o.noAds, "No interstitial adverts are available");
  app.add_flag("--rv-unavailable", o.rewardedUnavailable, "No rewarded video is available");
  app.add_flag("--rv-skipped", o.rewardedSkipped,
               "Rewarded videos are closed before the end (no reward)");
  app.add_flag("--gdpr", o.gdpr, "Privacy rules apply to the player (the privacy button shows)");
  app.add_flag("--debug-menu", o.debugMenu,
               "Development build: a small button opens the debug menu over the game");
  try {
    app.parse(argc, argv);
    if (!levels.empty()) {
      o.levels = ParseLevelRange(levels);
      if (!o.levels)
        throw CLI::ValidationError("--levels",
                                   "expected A-B with 1 <= A <= B, got \"" + levels + "\"");
    }
    // These rules need the complete set of options, so they cannot be validators of a single one.
    // By now o is already filled, and a caller that gets an exit code should not use it.
    if (o.levels && o.level)
      throw CLI::ValidationError("--levels", "give either --level or --levels");
    if (o.levels && o.levelMap.empty() && !o.checkLevels)
      throw CLI::ValidationError("--levels", "only --level-map and --check-levels take a range");
  } catch (const CLI::ParseError& e) {
    // Asking for --help also arrives here as an exception; exit() prints the help and returns 0
    // for it, and a nonzero code for real errors.
    return app.exit(e);
  }
  return std::nullopt;
}

}  // namespace ql
