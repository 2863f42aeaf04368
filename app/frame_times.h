// FrameTimes: the frame intervals of a windowed run (start of one frame to the start of the
// next, pacing and vsync included: what the player sees), summarised for --fps as frames a
// second, percentiles and the slowest frames.
// Costs: fixed memory (a histogram of kBucketSeconds buckets and the kSlowestKept slowest
// frames); Add is a few comparisons, no allocation, so it can run every frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ql {

class FrameTimes {
 public:
  static constexpr int kSlowestKept = 5;
  static constexpr double kBucketSeconds = 0.00025;
  static constexpr int kBuckets = 2000;  // up to half a second; slower frames share the last

  // One frame's interval in seconds; frames are numbered from 0 in the order added.
  void Add(double seconds);

  long Frames() const { return frames_; }
  double TotalSeconds() const { return total_; }
  // Seconds under which this share (0..1) of the frames fall, to the bucket's upper edge.
  double Percentile(double share) const;

  struct Slow {
    long frame = -1;
    double seconds = 0;
  };
  // Slowest first; fewer than kSlowestKept when fewer frames were added.
  const std::array<Slow, kSlowestKept>& Slowest() const { return slowest_; }

  // One line: "N frames in T s: F frames a second; median, 95th and 99th percentile; the
  // slowest frames with their numbers". "No frames were drawn." when none were.
  std::string Report() const;

 private:
  std::array<std::uint32_t, kBuckets> buckets_{};
  std::array<Slow, kSlowestKept> slowest_{};
  long frames_ = 0;
  double total_ = 0;
};

}  // namespace ql
