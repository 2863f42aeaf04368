// Scripted taps for headless runs (--taps FILE): each tap becomes a touch that goes down and
// up at the frames its times fall in, so components see exactly what a real touch produces.
//
// File format: one tap per line, fields separated by spaces, tabs or commas:
//   time x y [hold]
// time: seconds of unscaled world time since start (>= 0); x, y: screen pixels with the
// origin at the bottom-left corner (as every screen position of the input service); hold:
// seconds the finger stays down (>= 0, default 0.05). Blank lines and lines whose first
// non-blank character is '#' are ignored; so is anything after a '#'.
// A swipe adds where the finger ends: time x y hold x2 y2; the finger moves in a straight
// line from (x, y) to (x2, y2) over the hold, one move a frame, and goes up at (x2, y2).
//
// Guarantees: a tap goes down on the first frame whose unscaled time reaches its time and
// up on the first later frame that reaches time + hold (never in the same frame). Taps that
// overlap in time are separate fingers. A malformed line fails the whole file with a message
// "FILE:LINE: what is wrong"; nothing of a bad file is played.
// Costs: parsing is linear in the file; feeding is linear in the taps not yet finished.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace ql {

class InputService;

struct Tap {
  double time = 0;
  Vec2 position{0, 0};
  double hold = 0.05;
  // Where a swipe ends; none for a tap in place.
  std::optional<Vec2> swipeTo;
};

class TapScript {
 public:
  static constexpr double kDefaultHold = 0.05;

  TapScript() = default;
  // Taps in any order; they are played by time (ties keep their order).
  explicit TapScript(std::vector<Tap> taps);

  // On failure returns nothing and sets error to "FILE:LINE: what is wrong" (or "FILE: ...").
  static std::optional<TapScript> Load(const std::filesystem::path& file, std::string& error);
  // The same for text already in memory; sourceName names it in messages.
  static std::optional<TapScript> Parse(std::string_view text, std::string_view sourceName,
                                        std::string& error);

  const std::vector<Tap>& Taps() const { return taps_; }
  bool Finished() const { return finished_ == taps_.size(); }

  // Injects every down and up due at unscaled time now. The input service calls it at each
  // frame begin, before delivery.
  void Feed(InputService& input, double now);

 private:
  enum class Phase : unsigned char { Waiting, Down, Done };
  std::vector<Tap> taps_;
  std::vector<Phase> phases_;
  std::size_t firstOpen_ = 0;  // taps before it are done
  std::size_t finished_ = 0;
};

}  // namespace ql
